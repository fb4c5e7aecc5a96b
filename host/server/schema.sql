-- The server's schema: one SQL text that SQLite and PostgreSQL both run as it stands.
--
-- Choices:
-- * Portable types only: INTEGER, VARCHAR(n), DATE, NUMERIC(15,4). No SERIAL, no
--   AUTOINCREMENT, no dialect-specific defaults, so the two backends cannot drift.
-- * Texts are VARCHAR with the entry boxes' limits in characters. PostgreSQL
--   enforces them; SQLite ignores the length, so the server checks every text before
--   writing (it reports the field by name either way). Texts never hold Null: an
--   empty entry is the empty text.
-- * Dates are DATE. PostgreSQL stores a date; SQLite stores the text "yyyy-MM-dd",
--   which sorts and compares as the date does, so the same range conditions and
--   indexes work on both. The withdrawal date D_CXWY is Null while the default stands.
-- * Amounts are NUMERIC(15,4): 0 to 99999999999.9999, four places. PostgreSQL keeps
--   them exact. SQLite keeps a number of at most 15 significant digits exactly when
--   read back rounded to 15 digits; every allowed amount has at most 15, and the
--   server rounds what it reads to four places.
-- * Codes (market category, yes/no and processing flags) are INTEGER; the progress
--   code VC_WYJD is its three-character code text. CHECK constraints hold the code tables
--   and amount range as a last line behind the server's own checks.
-- * The announcement's key is unique on (VC_ISIN, L_SCLB, D_WYRQ, L_CLBZ): a manual
--   and an automatic record of the same default may both exist. The list reads by
--   default-date range, for one market or all, so two composite indexes serve it
--   ((L_SCLB, D_WYRQ) and (D_WYRQ, VC_ISIN)); the unique index serves the key look-ups.
-- * Each announcement also has a surrogate number ID (the positive code an add
--   answers). The next number comes from the row of id_counter, updated in the adding
--   transaction: portable, and on PostgreSQL the row lock orders concurrent adds.
-- * The dictionary "用户列表" is the users table itself (the view dictionary_entries
--   joins it to the other dictionaries), so users are kept in one place.
-- * Every announcement carries a row version L_BBH, counted up by every edit. An edit
--   that names the version it read is refused when the row has moved on since, so a
--   stale dialog never overwrites another user's change (optimistic concurrency:
--   nothing is locked while a dialog is open).
-- * The list reads a default-date range newest first, in the order (D_WYRQ DESC,
--   VC_ISIN, L_SCLB, L_CLBZ), or one market's range in (D_WYRQ DESC, VC_ISIN, L_CLBZ).
--   Indexes in exactly these orders let both engines read the rows in order instead of
--   sorting them (PostgreSQL spilled a sort of 100,000 rows to disk).
-- * Migrations: each "@migration N" block below runs once, in one transaction, and
--   schema_version records it. Append new blocks; never change an applied one.

-- @migration 1

CREATE TABLE dictionary (
    dict_name VARCHAR(20) NOT NULL,
    entry_key VARCHAR(32) NOT NULL,
    caption VARCHAR(100) NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (dict_name, entry_key)
);

CREATE TABLE users (
    user_id VARCHAR(32) NOT NULL PRIMARY KEY,
    user_name VARCHAR(50) NOT NULL
);

-- Rights bits per user and module: 1 add and edit, 2 delete.
CREATE TABLE user_rights (
    user_id VARCHAR(32) NOT NULL REFERENCES users (user_id) ON DELETE CASCADE,
    module VARCHAR(50) NOT NULL,
    rights INTEGER NOT NULL CHECK (rights BETWEEN 0 AND 3),
    PRIMARY KEY (user_id, module)
);

CREATE VIEW dictionary_entries AS
    SELECT dict_name, entry_key, caption, seq FROM dictionary
    UNION ALL
    SELECT '用户列表', user_id, user_name, 0 FROM users;

-- Securities: l_zqnm is the internal number, zqlb the security class (2 = bonds),
-- vc_scbm the market's code text when it has one, vc_jsbz the unit of amounts.
CREATE TABLE securities (
    l_zqnm INTEGER NOT NULL PRIMARY KEY,
    vc_zqdm VARCHAR(20) NOT NULL,
    vc_isin VARCHAR(32) NOT NULL,
    vc_zqmc VARCHAR(200) NOT NULL,
    vc_zqjc VARCHAR(100) NOT NULL,
    l_sclb INTEGER NOT NULL,
    vc_scbm VARCHAR(10),
    zqlb INTEGER NOT NULL,
    vc_jsbz VARCHAR(10) NOT NULL
);

CREATE INDEX securities_class ON securities (zqlb, l_sclb);

CREATE TABLE dovarn_announcement (
    ID INTEGER NOT NULL PRIMARY KEY,
    VC_ISIN VARCHAR(32) NOT NULL,
    VC_ZQDM VARCHAR(20) NOT NULL,
    VC_ZQJC VARCHAR(100) NOT NULL,
    L_SCLB INTEGER NOT NULL,
    D_YWRQ DATE NOT NULL,
    D_FBRQ DATE NOT NULL,
    D_WYRQ DATE NOT NULL,
    D_CXWY DATE,
    VC_WYJD VARCHAR(3) NOT NULL
        CHECK (VC_WYJD IN ('201', '202', '203', '204', '205', '206', '207', '208', '209',
                           '801', '901')),
    EN_YFBXJE NUMERIC(15, 4) NOT NULL CHECK (EN_YFBXJE BETWEEN 0 AND 99999999999.9999),
    EN_YFLXJE NUMERIC(15, 4) NOT NULL CHECK (EN_YFLXJE BETWEEN 0 AND 99999999999.9999),
    EN_YFBJJE NUMERIC(15, 4) NOT NULL CHECK (EN_YFBJJE BETWEEN 0 AND 99999999999.9999),
    EN_SJJE NUMERIC(15, 4) NOT NULL CHECK (EN_SJJE BETWEEN 0 AND 99999999999.9999),
    EN_LXJE NUMERIC(15, 4) NOT NULL CHECK (EN_LXJE BETWEEN 0 AND 99999999999.9999),
    EN_BJJE NUMERIC(15, 4) NOT NULL CHECK (EN_BJJE BETWEEN 0 AND 99999999999.9999),
    EN_EWBCJE NUMERIC(15, 4) NOT NULL CHECK (EN_EWBCJE BETWEEN 0 AND 99999999999.9999),
    VC_FZRWYYY VARCHAR(200) NOT NULL,
    VC_DBJGBH VARCHAR(200) NOT NULL,
    VC_DBJGBLYYY VARCHAR(200) NOT NULL,
    L_SFWY INTEGER NOT NULL CHECK (L_SFWY IN (0, 1)),
    L_SFZTGZ INTEGER NOT NULL CHECK (L_SFZTGZ IN (0, 1)),
    VC_BZ VARCHAR(200) NOT NULL,
    L_CLBZ INTEGER NOT NULL CHECK (L_CLBZ IN (1, 2)),
    VC_LLR VARCHAR(32) NOT NULL
);

CREATE UNIQUE INDEX dovarn_announcement_key
    ON dovarn_announcement (VC_ISIN, L_SCLB, D_WYRQ, L_CLBZ);
CREATE INDEX dovarn_announcement_market_date ON dovarn_announcement (L_SCLB, D_WYRQ);
CREATE INDEX dovarn_announcement_date ON dovarn_announcement (D_WYRQ, VC_ISIN);

CREATE TABLE id_counter (
    name VARCHAR(32) NOT NULL PRIMARY KEY,
    value INTEGER NOT NULL
);

INSERT INTO id_counter (name, value) VALUES ('dovarn_announcement', 0);

-- @migration 2

ALTER TABLE dovarn_announcement ADD COLUMN L_BBH INTEGER NOT NULL DEFAULT 1;

DROP INDEX dovarn_announcement_date;
CREATE INDEX dovarn_announcement_list_order
    ON dovarn_announcement (D_WYRQ DESC, VC_ISIN, L_SCLB, L_CLBZ);
DROP INDEX dovarn_announcement_market_date;
CREATE INDEX dovarn_announcement_market_order
    ON dovarn_announcement (L_SCLB, D_WYRQ DESC, VC_ISIN, L_CLBZ);
