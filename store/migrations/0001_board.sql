-- The class board: epochs, the records of each epoch, and the one row that says which epoch
-- is on the board now. A reset starts a new epoch; the rows of the old ones stay.

CREATE TABLE board_epochs (
  epoch integer PRIMARY KEY,
  started_at timestamptz NOT NULL DEFAULT clock_timestamp(),
  how text NOT NULL CHECK (how IN ('start', 'reset', 'import')),
  source text  -- the board file an imported epoch came from, as the teacher named it
);

-- Exactly one row. Every placing locks it shared and every reset for itself, so a reset never
-- falls between a placing's count and its insert.
CREATE TABLE board_state (
  only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
  epoch integer NOT NULL REFERENCES board_epochs
);

-- The records of each epoch: its twenty starting records (empty places, or an imported
-- board's records in file order), then every result that entered the board. The board of an
-- epoch is its twenty first rows by points, high to low, equal points in the order of id: an
-- earlier result stays above a later one with as many points, as the board file's own merge
-- places them.
CREATE TABLE board_entries (
  id bigserial PRIMARY KEY,
  epoch integer NOT NULL REFERENCES board_epochs,
  name bytea NOT NULL CHECK (length(name) <= 64),  -- the name's bytes as the game keeps them (CP437)
  points real NOT NULL,                              -- single precision, as the game keeps points
  placed_at timestamptz NOT NULL DEFAULT clock_timestamp(),
  session text  -- the session the result was played in; none for an epoch's starting records
);
CREATE INDEX board_entries_board_order ON board_entries (epoch, points DESC, id);

-- Every session whose result was taken, once. Its primary key is what refuses a second
-- placing of the same session.
CREATE TABLE placed_sessions (
  session text PRIMARY KEY CHECK (length(session) BETWEEN 1 AND 200),
  placed_at timestamptz NOT NULL DEFAULT clock_timestamp()
);

INSERT INTO board_epochs (epoch, how) VALUES (1, 'start');
INSERT INTO board_state (epoch) VALUES (1);
INSERT INTO board_entries (epoch, name, points)
  SELECT 1, '\x20202020202020'::bytea, 0 FROM generate_series(1, 20);
