-- The results journal: one row for every replayed game whose result was taken, on the board
-- or not, with what the replay found in each test.

CREATE TABLE results_journal (
  id bigserial PRIMARY KEY,
  session text NOT NULL UNIQUE REFERENCES placed_sessions,
  played_at timestamptz NOT NULL,
  name bytea NOT NULL CHECK (length(name) <= 64),
  clock bigint NOT NULL,
  -- One object a test, in the order played: {"kinds": [..], "answers": [..], "truths": [..],
  -- "stake": .., "winnings": ..}.
  tests jsonb NOT NULL CHECK (jsonb_typeof(tests) = 'array'),
  winnings real NOT NULL,
  epoch integer NOT NULL REFERENCES board_epochs,
  place smallint CHECK (place BETWEEN 1 AND 20),  -- none when the result did not enter the board
  entry bigint REFERENCES board_entries
);
CREATE INDEX results_journal_epoch ON results_journal (epoch, id);
