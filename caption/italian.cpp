// The captions in Italian: what the player does now, and what the screen does not say.
#include "caption/words.h"

namespace morbi::cues {

// Gives the Italian text of each caption as one constant table. The text is only stored here:
// names in braces such as {press}, {stake} or {winnings} are plain characters at this point, and
// nothing in the function replaces them. A translator may move a placeholder within its sentence
// but must keep its spelling, since an altered name would reach the screen as typed. Captions are
// groups of three strings, with "" for a line that has nothing to say. Amounts written out in the
// sentences, such as 2 seconds, 10 letters, 10000 lire or 20 places, are not tied to a constant,
// so a changed rule needs its sentences changed too.
const Words& italian_words() {
  // Built on the first call and shared by later ones. Designated initialisers must follow the
  // order in which Words declares its members, and a member left out takes its default without an
  // error. The rows of pause, moment, menu and lesson_page carry no key: their position alone ties
  // them to a value, and the names beside them are only comments, so two swapped rows still
  // compile. In answer and truth the levels are sphere, question, then left or right: second
  // sphere, second question, second text is "S2 verso destra (+)". truth_close has no question
  // level, because it covers positions only.
  static const Words words{
      .lira = "lira",
      .lire = "lire",
      .under_a_cent = "meno di un centesimo",
      .under_a_cent_below = "appena sotto lo 0",
      .under_half_a_lira = "meno di mezza lira, sullo schermo 0",
      .shown_as = "(sullo schermo {shown})",
      .ordinal = {"°", "°", "°", "°"},
      .press = "Premi un tasto per continuare",
      .yes_no = "S o s, poi Invio: sì. Ogni altra risposta, anche solo Invio: no",

      .pause = {{
          // Invitation
          {"{press}", "Vedrai il pendolo doppio muoversi da solo per 2 secondi.", ""},
          // FreeSwingOver
          {"{press}", "Il moto libero è finito: il tempo è fermo a 2.05 secondi.",
           "Poi lo schema del sistema e lo scopo del gioco."},
          // Explanation
          {"{press}", "Scopo: dire dove sono S1 e S2 e dove vanno, guardando solo il carrello.",
           "Poi scrivi il tuo nome e si comincia a giocare."},
          // ExampleIntro
          {"{press}", "Test di esempio, non conta: guarda il carrello per 1 secondo.",
           "Poi dirai dove sono S1 (rispetto al carrello) e S2 (rispetto a S1)."},
          // ExampleOver
          {"{press}", "Ora si fa sul serio: quattro test, con due domande ciascuno.",
           "Su ogni test scommetti fino a 10000 lire; vinci solo con due risposte giuste."},
          // LessonCover
          {"{press}", "La lezione: sette pagine, un tasto per ciascuna.",
           "Poi il confronto tra il pendolo reale e quello ricostruito."},
          // ComparisonStart
          {"Premi un tasto per far partire i due pendoli",
           "A sinistra il pendolo reale, a destra quello ricostruito dallo stimatore.",
           "Sotto, i loro stati di partenza x1...x6: sono diversi."},
          // ComparisonOver
          {"{press}", "Il pendolo ricostruito ha raggiunto quello reale: ora si muovono insieme.",
           "Poi la fine della lezione."},
          // LessonEnd
          {"{press}", "Fine della lezione.", "Poi la domanda sulla classifica; dopo, il programma finisce."},
          // ResetFailed
          {"{press}", "Attenzione: la classifica non è stata azzerata ({detail}).",
           "Il file resta com'era; il programma finisce."},
      }},

      .moment = {{
          // TitleBox
          {"Attendi: si caricano i file (un tasto ora salta la marcia)",
           "MORBILANTESCA, un gioco per il corso di Teoria dei Sistemi.", "{host_keys}"},
          // TitleMarch
          {"Ascolta la marcia: quando finisce comincia {next}", "I tasti premuti ora valgono per le pause che seguono.",
           "{host_keys}"},
          // TitlePage
          {"Attendi: tra un attimo comincia {next} (senza la marcia)",
           "MORBILANTESCA, un gioco per il corso di Teoria dei Sistemi.", "{host_keys}"},
          // FreeSwing
          {"Guarda il pendolo doppio che si muove libero per 2 secondi",
           "L'asta 1 parte inclinata di 30 gradi a sinistra (-30°); tutto il resto è fermo.", ""},
          // LessonTalk
          {"Guarda: il professore presenta la lezione (circa 20 secondi)",
           "I tasti premuti ora si leggono dopo, uno per ogni pausa.", ""},
          // Comparison
          {"Guarda il pendolo ricostruito (a destra) raggiungere quello reale",
           "Lo stimatore ricostruisce tutto lo stato dalla sola posizione x1 del carrello.", ""},
          // LessonFarewell
          {"Fine della lezione: ascolta i toni che scendono", "", ""},
      }},

      .next_introduction = "l'introduzione",
      .next_lesson = "la lezione",

      .example_test = "Test di esempio",
      .scored_test = "Test {number} di 4",
      .hidden_run = {"Guarda bene il carrello: il pendolo è nascosto",
                     "{test}: alla fine del moto, due domande sulle sfere.", ""},
      .replay = {"Guarda lo stesso moto, ora con il pendolo visibile", "{test}: alla fine vedrai se avevi ragione.",
                 "{note}"},

      .name_entry_first = {"Scrivi il tuo nome, poi Invio",
                           "Solo lettere, al massimo 10; vanno bene anche à è é ì á í ó ú, ma non ò e ù.",
                           "Backspace cancella l'ultima lettera. Il nome serve per la classifica."},
      .name_entry_again = {"Nuovo giocatore: scrivi il tuo nome, poi Invio",
                           "Solo lettere, al massimo 10; vanno bene anche à è é ì á í ó ú, ma non ò e ù.",
                           "Backspace cancella l'ultima lettera."},

      .test_listing = {"Premi un tasto per cominciare il test {number} di 4",
                       "Leggi le due domande; poi guarda il carrello per 1 secondo.",
                       "Dopo le risposte scommetti fino a 10000 lire."},

      .question_lines = {"{keys}", "{question}", "{note}"},
      .keys = {"S = sinistra, D = destra, poi Invio", "+ = verso destra, - = verso sinistra, poi Invio"},
      .question = {{
          {"La sfera S1 è a sinistra o a destra della verticale per il carrello?",
           "La sfera S1 si muove verso destra (+) o verso sinistra (-)?"},
          {"La sfera S2 è a sinistra o a destra della verticale per S1?",
           "La sfera S2 si muove verso destra (+) o verso sinistra (-)?"},
      }},
      .question_about = "{test}, domanda {slot} di 2: pensa all'ultimo istante del moto.",
      .reply_rule = {"rispondi S o D", "rispondi + o -"},
      .refused_reply = {"«{reply}» non va bene: {rule}. Si ripete la domanda.",
                        "Risposta 2 «{reply}» non va: {rule}. Si ripetono le due domande."},
      .refused_empty_reply = {"Nessuna risposta: {rule}. Si ripete la domanda.",
                              "Nessuna risposta alla domanda 2: {rule}. Si ripetono le due domande."},

      .stake = {"Scrivi quante lire scommetti, poi Invio",
                "Scommessa: più di 0, al massimo {limit}. Vincite finora: {winnings}", "{note}"},
      .stake_rule = "Vinci la scommessa solo se entrambe le risposte sono giuste; se no la perdi.",
      .stake_fault = {"«{typed}» non è un numero: scrivi le lire in cifre, per esempio 500.",
                      "«{typed}»: usa un solo punto o virgola per i decimali: 0.5 o 0,5.",
                      "«{typed}» è fuori dai limiti: da più di 0 a {limit}.",
                      "«{typed}»: la virgola prima di 3 cifre separa le migliaia; mille è 1000."},
      .stake_nothing_typed = "Non hai scritto niente: scrivi le lire in cifre, per esempio 500.",

      .replay_ahead = {"Premi un tasto per vedere il moto con il pendolo", "Le tue risposte: {answer1}; {answer2}.",
                       "{staked}"},
      .answer = {{
          {{{"S1 a sinistra del carrello (S)", "S1 a destra del carrello (D)"},
            {"S1 verso sinistra (-)", "S1 verso destra (+)"}}},
          {{{"S2 a sinistra di S1 (S)", "S2 a destra di S1 (D)"}, {"S2 verso sinistra (-)", "S2 verso destra (+)"}}},
      }},
      .staked_bet = "Hai scommesso {stake}.",
      .staked_example = "Test di esempio: non si scommette.",
      .staked_point = "Hai scommesso {stake}, non {meant}: in «{typed}» il punto separa i decimali.",

      .verdict = {"{press}", "{head}: {effect}.", "{truths}."},
      .verdict_head = {"Giuste entrambe", "Errata la prima", "Errata la seconda", "Errate entrambe"},
      .verdict_effect = {"vinci {stake}, vincite finora {winnings}", "perdi {stake}, vincite finora {winnings}",
                         "era solo un esempio, non conta"},
      .truth = {{
          {{{"S1 era a sinistra del carrello (S)", "S1 era a destra del carrello (D)"},
            {"S1 si muoveva verso sinistra (-)", "S1 si muoveva verso destra (+)"}}},
          {{{"S2 era a sinistra di S1 (S)", "S2 era a destra di S1 (D)"},
            {"S2 si muoveva verso sinistra (-)", "S2 si muoveva verso destra (+)"}}},
      }},
      .truth_close = {{{"S1 era a sinistra (S)", "S1 era a destra (D)"},
                       {"S2 era a sinistra (S)", "S2 era a destra (D)"}}},
      .by_less_than_a_pixel = " (per meno di un pixel)",
      .both_by_less_than_a_pixel = " (entrambe per meno di un pixel)",

      .winnings = {"{press}", "Hai guadagnato {amount}.",
                   "Se batte il 20° risultato vedrai la classifica; se no, il menu finale."},
      .loss = {"{press}", "Hai perso {amount}: sei fuori classifica.",
               "Poi il menu finale: giocare ancora, un altro giocatore, la lezione."},
      .podium = {"Festeggia: sei al {place} posto della classifica!", "Il podio e le bandierine; poi la classifica.",
                 ""},

      .leaderboard = {"{press}", "{where}", "{saving}"},
      .placed = "Complimenti: sei al {place} posto, segnato in rosso su verde.",
      .not_placed = "La classifica dei 20 migliori risultati.",
      .saved = "La classifica è salvata nel suo file.",
      .not_saved = "Attenzione: la classifica non è stata salvata ({reason}).",

      .file_faults = {{
          {"disco pieno", "disco pieno"},
          {"accesso negato", "accesso negato"},
          {"protetto da scrittura", "protetto da scrittura"},
          {"collegamento circolare", "collegamento circolare"},
          {"non e' un file", "non è un file"},
          {"nome troppo lungo", "nome troppo lungo"},
          {"cartella mancante", "cartella mancante"},
          {"errore del disco", "errore del disco"},
          {"copia di riserva non riuscita", "copia di riserva non riuscita"},
          {"collegamento non sicuro", "collegamento non sicuro"},
          {"file troppo grande", "file troppo grande"},
          {"classifica occupata", "classifica occupata"},
      }},

      .menu = {{
          // PlayAgain
          {"{yes_no}", "Giochi ancora? Sì: una nuova partita con lo stesso nome, dal test di esempio.",
           "No: la prossima domanda."},
          // AnotherPlayer
          {"{yes_no}", "Un altro giocatore? Sì: un nuovo giocatore scrive il suo nome e gioca.",
           "No: la prossima domanda."},
          // SeeLesson
          {"{yes_no}", "Vedi la lezione? Sì: la lezione sull'osservabilità, il perché del gioco.",
           "In ogni caso poi la domanda sulla classifica."},
          // ResetBoard
          {"{yes_no}", "Azzero la classifica? Sì: il file torna a 20 posti vuoti.",
           "Dopo questa risposta il programma finisce."},
      }},

      .lesson_page = {{
          {"Premi un tasto per la pagina seguente",
           "Pagina 1 di 7, riassunto: perché basta guardare il carrello per rispondere.", ""},
          {"Premi un tasto per la pagina seguente",
           "Pagina 2 di 7, notazione: tempo, variabili di stato x1...x6, gravità g [m/s²].", ""},
          {"Premi un tasto per la pagina seguente",
           "Pagina 3 di 7, il sistema: le equazioni del moto e la loro linearizzazione.", ""},
          {"Premi un tasto per la pagina seguente",
           "Pagina 4 di 7, linearizzazione: la matrice A e il vettore c dell'uscita y=x1.", ""},
          {"Premi un tasto per la pagina seguente",
           "Pagina 5 di 7, osservabilità: la matrice O ha determinante diverso da zero.", ""},
          {"Premi un tasto per la pagina seguente",
           "Pagina 6 di 7, stimatore asintotico: l'errore di stima tende a zero.", ""},
          {"Premi un tasto per il confronto tra i due pendoli",
           "Pagina 7 di 7, soluzione: gli autovalori scelti e i guadagni dello stimatore.", ""},
      }},
      .lesson_page_other = {"{press}", "Pagina {page} della lezione.", ""},

      .host_keys = "F1 English captions, F11 schermo intero, F12 colori vivaci, F10 audio sì/no",
      .typed_ahead_one = "1 tasto in attesa: risponderà alla prossima pausa",
      .typed_ahead_many = "{count} tasti in attesa: risponderanno alle prossime pause",
  };
  // The reference stays valid after the call because the table has static storage, so callers may
  // hold it while the program runs. It is const and shared: a caption that needs different wording
  // has to change its own copy of a line.
  return words;
}

}  // namespace morbi::cues
