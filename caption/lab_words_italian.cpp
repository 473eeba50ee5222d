/*
 * Holds the Italian text of the same captions, in the same table type as the English, so one
 * composing routine serves both. Only the wording may differ: the keys, the row order and the
 * names in braces have to match what the caption code looks up and fills. Because both languages
 * are composed from one cue, a line for a given state stands in the same place in each, and a
 * change to what a screen says or which values it names has to be made in both tables.
 */
#include "caption/lab_words.h"

namespace morbi::cues {

// The table is a constant initialised at compile time, so the first call does no building and
// there is no order of calls to respect. lab_caption() asks for it each time it composes a caption
// and keeps nothing of it afterwards, as filled() returns strings of its own.
const LabWords& lab_italian_words() {
  // Each name carries its own article, so a sentence can take it without agreeing with it: "Si
  // misura {output}" becomes "Si misura la somma dei due angoli". The verb does have to agree,
  // which is why .one and .two differ here: hidden components 0 and 2 give "La posizione del
  // carrello e l'angolo della prima asta non si ricavano." The singular of .gains_hidden_one is
  // chosen at rank 5, and at rank 4 .gains_hidden begins "2 autovalori restano". In the WrongCount
  // refusal {typed} is the count read, not the line typed.
  static constexpr LabWords words{
      .output = {{{
          {LabOutput::CartPosition, "la posizione del carrello"},
          {LabOutput::Rod1Angle, "l'angolo della prima asta"},
          {LabOutput::Rod2Angle, "l'angolo della seconda asta"},
          {LabOutput::CartVelocity, "la velocità del carrello"},
          {LabOutput::Rod1AngularVelocity, "la velocità angolare della prima asta"},
          {LabOutput::Rod2AngularVelocity, "la velocità angolare della seconda asta"},
          {LabOutput::AnglesAdded, "la somma dei due angoli"},
          {LabOutput::S1Position, "la posizione orizzontale di S1"},
          {LabOutput::S1Velocity, "la velocità orizzontale di S1"},
      }}},
      .hidden =
          {
              .component = {"la posizione del carrello", "la velocità del carrello", "l'angolo della prima asta",
                            "la velocità della prima asta", "l'angolo della seconda asta",
                            "la velocità della seconda asta"},
              .one = "{what} non si ricava.",
              .two = "{what} non si ricavano.",
              .combination = "la combinazione ({vector}) non si ricava.",
              .joined = "{first} e {second}",
          },
      .screen = {{{
          {LabScreen::Welcome,
           {"Invio: al menu di che cosa si misura. F: fine",
            "Scegli che cosa si misura e vedi se tutto lo stato si ricava;",
            "scegli la velocità dell'errore e guarda lo stimatore ricostruire il pendolo."}},
          {LabScreen::Outputs,
           {"Scegli che cosa si misura: una cifra da 1 a 9, poi Invio",
            "1 il carrello, 2 e 3 gli angoli delle aste, 4-6 le velocità, 7-9 somme di due.",
            "Esc esce dal laboratorio."}},
          {LabScreen::Observability,
           {"Invio: scegli gli autovalori dell'errore. Esc: un'altra misura. F: fine",
            "Si misura {output}: il rango di O è 6.",
            "det O = {det}: tutto lo stato si ricava da questa sola misura."}},
          {LabScreen::Eigenvalues,
           {"Scrivi una velocità s o sei autovalori separati da virgole, poi Invio",
            "s = 5 mette -5, -5.1, ..., -5.5; -2+3i vale per la coppia -2+3i e -2-3i.", "Esc: torna alla misura."}},
          {LabScreen::Gains,
           {"Invio: scegli la partenza. Esc: altri autovalori. F: fine",
            "I guadagni l1...l6 con {digits} cifre significative, e gli autovalori che danno.",
            "L'errore si spegne almeno come e^({slowest} t)."}},
          {LabScreen::Start,
           {"Scegli la partenza: una cifra da 1 a 6, poi Invio",
            "1 la lezione, 2 oscillazione più ampia, 3 stimatore da zero, reale lineare;",
            "da 4 a 6 le stesse con il pendolo del gioco. Esc: torna ai guadagni."}},
          {LabScreen::Noise,
           {"Scegli il rumore sulla misura: 0, 1 o 2, poi Invio",
            "0 nessuno, 1 piccolo ({small}), 2 grande ({large}): uguale a ogni prova.", "Esc: torna alla partenza."}},
          {LabScreen::Comparison,
           {"{model} a sinistra, quello dello stimatore a destra.", "Si misura {output}; {noise}.",
            "Sotto, l'errore (da 1e2 a 1e-4, una tacca al secondo). R: da capo. Esc. F: fine"}},
          {LabScreen::ComparisonOver,
           {"R: rivedi il confronto. Invio: un'altra misura. Esc: indietro. F: fine", "{within}", "{hidden}"}},
          {LabScreen::Growing,
           {"Invio: vedi i guadagni e guarda. Esc: altri autovalori. F: fine",
            "Una parte reale 0 o positiva: l'errore crescerà, non si spegne. Guarda.", ""}},
          {LabScreen::Leaving, {"Invio o F: esci dal laboratorio. Esc: resta.", "Uscire dal laboratorio?", ""}},
      }}},
      .unobservable = {"Invio: scegli gli autovalori dell'errore. Esc: un'altra misura. F: fine",
                       "Si misura {output}: il rango di O è {rank}, non 6.", "{hidden}"},
      .gains_hidden = "{count} autovalori restano quelli del pendolo: la misura non li vede.",
      .gains_hidden_one = "1 autovalore resta quello del pendolo: la misura non lo vede.",
      .gains_short = "Anche con {digits} cifre un autovalore si sposta di {miss} al secondo.",
      .noise_name = {{{
          {LabNoise::None, "senza rumore"},
          {LabNoise::Small, "con rumore piccolo"},
          {LabNoise::Large, "con rumore grande"},
      }}},
      .within = "Il pendolo ricostruito è entro un pixel da quello reale da {seconds} secondi.",
      .never = "Il pendolo ricostruito non resta entro un pixel da quello reale per un secondo.",
      .linear = "Il pendolo reale (lineare)",
      .game = "Il pendolo del gioco",
      .game_off = "Il pendolo del gioco avanza a passi di 0.05 s, singola precisione: {off} px.",
      .grew = "L'errore è cresciuto di {growth} volte: con parte reale 0 o più non si spegne.",
      .refusal = {{{
          {LabRefusal::NotAChoice, "«{typed}» non è tra le scelte."},
          {LabRefusal::NotANumber, "«{typed}» non è un numero."},
          {LabRefusal::WrongCount, "Servono sei autovalori, ne ho letti {typed}."},
          {LabRefusal::NotDecaying, "{typed}: con parte reale 0 o positiva l'errore non si spegne."},
          {LabRefusal::TooFast, "{typed}: troppo veloce; al massimo 100 al secondo."},
          {LabRefusal::TooSlow, "{typed}: troppo lento da mostrare; parte reale almeno 0.01 in valore."},
      }}},
  };
  // Checked here apart from the English table, so a value added to LabOutput, LabScreen, LabNoise
  // or LabRefusal needs its row in this language too before the program builds. Two rows swapped
  // by mistake fail as well, where a lookup by position would otherwise show one choice under
  // another's name.
  static_assert(complete(words), "a table of the lab's words misses a row or has one out of order");
  // Safe to return by reference, since a static local outlives the call.
  return words;
}

}  // namespace morbi::cues
