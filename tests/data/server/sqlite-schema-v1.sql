-- A SQLite database as korvalt-server 1.0 left it at schema version 1,
-- with a row in every table (sqlite3 .dump).
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version VALUES(1);
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE,
  mobile TEXT NOT NULL UNIQUE,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  locale TEXT NOT NULL,
  job_title TEXT,
  password_hash TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  two_factor INTEGER NOT NULL DEFAULT 0,
  bank_holder_name TEXT,
  bank_name TEXT,
  bank_card_number TEXT,
  bank_sheba TEXT,
  disabled INTEGER NOT NULL DEFAULT 0,
  disabled_reason TEXT,
  last_seq INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL
);
INSERT INTO users VALUES(1,'ann@example.com','+989121234567','Ann','Lee','en',NULL,'$argon2id$v=19$m=8192,t=1,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNoaGFzaA',1,0,NULL,NULL,NULL,NULL,0,NULL,3,1700000000000);
INSERT INTO users VALUES(2,'sara@example.com','+989351112233','سارا','احمدی','fa','طراح','$argon2id$v=19$m=8192,t=1,p=1$c2FsdHNhbHRzYWx0$b3RoZXJvdGhlcm90aGVyb3Q',1,1,'سارا احمدی','ملت','6104337812345678','IR820540102680020817909002',1,'chargeback',1,1700000500000);
CREATE TABLE tokens (
  hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL,
  created_ms INTEGER NOT NULL
);
INSERT INTO tokens VALUES(X'9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08',1,1700000001000);
INSERT INTO tokens VALUES(X'60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752',2,1700000002000);
CREATE TABLE codes (
  user_id INTEGER NOT NULL,
  purpose TEXT NOT NULL,
  code_hash BLOB NOT NULL,
  expires_ms INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, purpose)
);
INSERT INTO codes VALUES(2,'login',X'00ff10',1700000900000,2);
CREATE TABLE sign_in_attempts (
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL,
  at_ms INTEGER NOT NULL
);
INSERT INTO sign_in_attempts VALUES(1,'address:203.0.113.7',1700000100000);
INSERT INTO sign_in_attempts VALUES(2,'account:1',1700000200000);
CREATE TABLE code_failures (
  user_id INTEGER NOT NULL,
  purpose TEXT NOT NULL,
  at_ms INTEGER NOT NULL
);
INSERT INTO code_failures VALUES(2,'login',1700000300000);
CREATE TABLE records (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  collection INTEGER NOT NULL,
  uuid TEXT NOT NULL,
  payload TEXT NOT NULL,
  updated_ms INTEGER NOT NULL,
  deleted INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  UNIQUE (user_id, collection, uuid)
);
INSERT INTO records VALUES(1,1,3,'0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5a','{"title":"Logo \"v2\"","notes":"line\nbreak","amount":1250000}',1700000010000,0,1);
INSERT INTO records VALUES(2,1,3,'1c2a7b4f-5d2e-4e9f-8b66-1a2b3c4d5e6f','{"title":"gone"}',1700000020000,1,2);
INSERT INTO records VALUES(3,1,5,'2d3b8c5a-6e3f-4fa0-9c77-2b3c4d5e6f70','{"name":"کارفرما ✓ 𝄞"}',1700000030000,0,3);
INSERT INTO records VALUES(4,2,3,'0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5a','{"title":"same uuid, other account"}',1700000040000,0,1);
CREATE TABLE attachments (
  user_id INTEGER NOT NULL,
  uuid TEXT NOT NULL,
  owner_uuid TEXT NOT NULL,
  name TEXT NOT NULL,
  mime TEXT NOT NULL,
  size INTEGER NOT NULL,
  file_id TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY (user_id, uuid)
);
INSERT INTO attachments VALUES(1,'3e4c9d6b-7f40-4ab1-8d88-3c4d5e6f7081','0b9f6a3e-4c1d-4d8e-9a55-0f1e2d3c4b5a','brief.pdf','application/pdf',48213,'f1a2b3c4d5e6',1700000050000);
CREATE TABLE tickets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  subject TEXT NOT NULL,
  category TEXT NOT NULL,
  priority TEXT NOT NULL,
  status TEXT NOT NULL,
  unread INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  last_message_ms INTEGER NOT NULL
);
INSERT INTO tickets VALUES(1,1,'Invoice PDF is blank','bug','high','answered',1,1700000060000,1700000070000);
CREATE TABLE ticket_messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL,
  from_admin INTEGER NOT NULL,
  body TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
INSERT INTO ticket_messages VALUES(1,1,0,'The PDF has no pages.',1700000060000);
INSERT INTO ticket_messages VALUES(2,1,1,'Fixed in 1.0.1.',1700000070000);
CREATE TABLE ticket_attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  message_id INTEGER NOT NULL,
  ticket_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  mime TEXT NOT NULL,
  size INTEGER NOT NULL,
  file_id TEXT NOT NULL
);
INSERT INTO ticket_attachments VALUES(1,1,1,1,'shot.png','image/png',20480,'a9b8c7d6e5f4');
CREATE TABLE app_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
INSERT INTO app_meta VALUES('latest_version','1.0.1');
INSERT INTO app_meta VALUES('force_update','false');
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('users',2);
INSERT INTO sqlite_sequence VALUES('tickets',1);
INSERT INTO sqlite_sequence VALUES('ticket_messages',2);
INSERT INTO sqlite_sequence VALUES('ticket_attachments',1);
CREATE INDEX tokens_user ON tokens(user_id);
CREATE INDEX sign_in_attempts_key ON sign_in_attempts(key, at_ms);
CREATE INDEX sign_in_attempts_at ON sign_in_attempts(at_ms);
CREATE INDEX code_failures_user ON code_failures(user_id, purpose, at_ms);
CREATE INDEX records_user_seq ON records(user_id, seq);
CREATE INDEX tickets_user ON tickets(user_id, last_message_ms);
CREATE INDEX ticket_messages_ticket ON ticket_messages(ticket_id);
CREATE INDEX ticket_attachments_message ON ticket_attachments(message_id);
COMMIT;
