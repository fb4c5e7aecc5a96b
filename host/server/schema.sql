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

-- @migration 3

-- The change history: one row per changed field of each add, edit or delete of an
-- announcement; the rows of one change share its number L_BGH. Each carries the
-- record's number and its key (after the change; before it for a delete), the
-- operation (1 add, 2 edit, 3 delete), who and when by the database's clock, the
-- field (L_XH its place in the list's order, VC_ZD its name) and its value before
-- and after as text (dates "yyyy-MM-dd", amounts with four places): the changed
-- fields of an edit, all of them for an add or a delete. One table of its own with
-- two indexes, a record's history by number and by read key: each change touches
-- few pages, and the history's size never touches the list's reads (a period's
-- changes are read by scanning, as auditors do now and then).

CREATE TABLE dovarn_history (
    ID INTEGER NOT NULL PRIMARY KEY,
    L_BGH INTEGER NOT NULL,
    ANN_ID INTEGER NOT NULL,
    VC_ISIN VARCHAR(32) NOT NULL,
    L_SCLB INTEGER NOT NULL,
    D_WYRQ DATE NOT NULL,
    L_CLBZ INTEGER NOT NULL,
    L_CZLX INTEGER NOT NULL CHECK (L_CZLX IN (1, 2, 3)),
    VC_XGR VARCHAR(64) NOT NULL,
    D_XGSJ TIMESTAMP NOT NULL,
    L_XH INTEGER NOT NULL,
    VC_ZD VARCHAR(20) NOT NULL,
    VC_XGQ VARCHAR(200),
    VC_XGH VARCHAR(200)
);

CREATE INDEX dovarn_history_record ON dovarn_history (ANN_ID);
CREATE INDEX dovarn_history_key ON dovarn_history (VC_ISIN, L_SCLB, D_WYRQ);

-- @migration 4 postgresql

-- A shared PostgreSQL server enforces who may do what itself; the client's checks
-- only enable its buttons.
-- * Roles (cluster-wide, so made only when missing; two databases initialised at
--   once may race, hence the caught duplicate): dovarn_owner owns every object and
--   cannot log in; the groups dovarn_viewer (read), dovarn_editor (add and edit),
--   dovarn_auditor (delete) and dovarn_admin (all) give their members the rights.
-- * dovarn_rights() answers the session user's rights bits from its groups; row-level
--   security on the announcements lets a write through only with the right bit, on
--   top of the write privileges that only the writing groups hold.
-- * A BEFORE trigger sets "modified by" from session_user, whatever the client sent.
-- * An AFTER trigger, running as the owner (SECURITY DEFINER, fixed search_path),
--   writes the history; no group may write the history tables.

DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['dovarn_owner', 'dovarn_viewer', 'dovarn_editor',
                             'dovarn_auditor', 'dovarn_admin'] LOOP
        BEGIN
            EXECUTE format('CREATE ROLE %I NOLOGIN', r);
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;
        END;
    END LOOP;
END
$$;

CREATE SEQUENCE dovarn_history_id_seq OWNED BY dovarn_history.ID;
CREATE SEQUENCE dovarn_history_change_seq OWNED BY dovarn_history.L_BGH;
ALTER TABLE dovarn_history ALTER COLUMN ID SET DEFAULT nextval('public.dovarn_history_id_seq');

CREATE FUNCTION dovarn_rights() RETURNS integer
    LANGUAGE sql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT (CASE WHEN pg_has_role(session_user, 'dovarn_editor', 'MEMBER') THEN 1 ELSE 0 END)
         | (CASE WHEN pg_has_role(session_user, 'dovarn_auditor', 'MEMBER') THEN 2 ELSE 0 END)
         | (CASE WHEN pg_has_role(session_user, 'dovarn_admin', 'MEMBER') THEN 3 ELSE 0 END)
$$;

CREATE FUNCTION dovarn_set_modifier() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    NEW.vc_llr := session_user;
    RETURN NEW;
END
$$;

CREATE FUNCTION dovarn_write_history() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_fields CONSTANT text[] := ARRAY['vc_isin', 'vc_zqdm', 'vc_zqjc', 'l_sclb', 'd_ywrq',
        'd_fbrq', 'd_wyrq', 'd_cxwy', 'vc_wyjd', 'en_yfbxje', 'en_yflxje', 'en_yfbjje',
        'en_sjje', 'en_lxje', 'en_bjje', 'en_ewbcje', 'vc_fzrwyyy', 'vc_dbjgbh',
        'vc_dbjgblyyy', 'l_sfwy', 'l_sfztgz', 'vc_bz', 'l_clbz'];
    v_before jsonb;
    v_after jsonb;
    v_key jsonb;
    v_operation integer;
    v_change integer;
BEGIN
    IF TG_OP = 'INSERT' THEN
        v_operation := 1;
        v_after := to_jsonb(NEW);
        v_key := v_after;
    ELSIF TG_OP = 'UPDATE' THEN
        v_operation := 2;
        v_before := to_jsonb(OLD);
        v_after := to_jsonb(NEW);
        v_key := v_after;
        IF NOT EXISTS (SELECT 1 FROM unnest(v_fields) AS f(name)
                       WHERE (v_before -> f.name) IS DISTINCT FROM (v_after -> f.name)) THEN
            RETURN NULL;
        END IF;
    ELSE
        v_operation := 3;
        v_before := to_jsonb(OLD);
        v_key := v_before;
    END IF;
    v_change := nextval('public.dovarn_history_change_seq');
    INSERT INTO public.dovarn_history (l_bgh, ann_id, vc_isin, l_sclb, d_wyrq, l_clbz, l_czlx,
                                       vc_xgr, d_xgsj, l_xh, vc_zd, vc_xgq, vc_xgh)
        SELECT v_change, (v_key ->> 'id')::integer, v_key ->> 'vc_isin',
               (v_key ->> 'l_sclb')::integer, (v_key ->> 'd_wyrq')::date,
               (v_key ->> 'l_clbz')::integer, v_operation, session_user, LOCALTIMESTAMP(3),
               f.n, upper(f.name), v_before ->> f.name, v_after ->> f.name
        FROM unnest(v_fields) WITH ORDINALITY AS f(name, n)
        WHERE v_operation <> 2 OR (v_before -> f.name) IS DISTINCT FROM (v_after -> f.name)
        ORDER BY f.n;
    RETURN NULL;
END
$$;

CREATE TRIGGER dovarn_announcement_modifier
    BEFORE INSERT OR UPDATE ON dovarn_announcement
    FOR EACH ROW EXECUTE FUNCTION dovarn_set_modifier();

CREATE TRIGGER dovarn_announcement_history
    AFTER INSERT OR UPDATE OR DELETE ON dovarn_announcement
    FOR EACH ROW EXECUTE FUNCTION dovarn_write_history();

ALTER TABLE dovarn_announcement ENABLE ROW LEVEL SECURITY;
CREATE POLICY dovarn_read ON dovarn_announcement FOR SELECT USING (true);
CREATE POLICY dovarn_add ON dovarn_announcement FOR INSERT
    WITH CHECK ((public.dovarn_rights() & 1) <> 0);
CREATE POLICY dovarn_edit ON dovarn_announcement FOR UPDATE
    USING ((public.dovarn_rights() & 1) <> 0) WITH CHECK ((public.dovarn_rights() & 1) <> 0);
CREATE POLICY dovarn_delete ON dovarn_announcement FOR DELETE
    USING ((public.dovarn_rights() & 2) <> 0);

ALTER TABLE dictionary OWNER TO dovarn_owner;
ALTER TABLE users OWNER TO dovarn_owner;
ALTER TABLE user_rights OWNER TO dovarn_owner;
ALTER VIEW dictionary_entries OWNER TO dovarn_owner;
ALTER TABLE securities OWNER TO dovarn_owner;
ALTER TABLE dovarn_announcement OWNER TO dovarn_owner;
ALTER TABLE id_counter OWNER TO dovarn_owner;
ALTER TABLE schema_version OWNER TO dovarn_owner;
ALTER TABLE dovarn_history OWNER TO dovarn_owner;
ALTER FUNCTION dovarn_rights() OWNER TO dovarn_owner;
ALTER FUNCTION dovarn_set_modifier() OWNER TO dovarn_owner;
ALTER FUNCTION dovarn_write_history() OWNER TO dovarn_owner;
REVOKE ALL ON FUNCTION dovarn_write_history() FROM PUBLIC;
REVOKE ALL ON FUNCTION dovarn_set_modifier() FROM PUBLIC;

-- No clerk may put objects into the schema the register lives in, where they could
-- stand in for the system's own functions in other sessions (PostgreSQL 15's
-- default; older servers let everyone create there).
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

GRANT SELECT ON dictionary, users, user_rights, dictionary_entries, securities,
    dovarn_announcement, id_counter, schema_version, dovarn_history
    TO dovarn_viewer, dovarn_editor, dovarn_auditor, dovarn_admin;
GRANT INSERT, UPDATE ON dovarn_announcement TO dovarn_editor, dovarn_admin;
GRANT DELETE ON dovarn_announcement TO dovarn_auditor, dovarn_admin;
GRANT UPDATE ON id_counter TO dovarn_editor, dovarn_admin;
GRANT INSERT, UPDATE ON users TO dovarn_admin;

-- @migration 5 postgresql

-- The bond master is kept by the administrators (its import): the database lets
-- only their group write it.
GRANT INSERT, UPDATE ON securities TO dovarn_admin;
