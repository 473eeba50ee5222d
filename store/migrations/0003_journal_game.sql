-- Which game of the player's run each journaled game was: play again and another player go on
-- at the run's clock, and the teacher's CSV names the game of the run.

ALTER TABLE results_journal
  ADD COLUMN game smallint NOT NULL DEFAULT 1 CHECK (game BETWEEN 1 AND 99);
