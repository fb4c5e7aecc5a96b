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
--   answers). On SQLite the next number comes from the row of id_counter, updated in
--   the adding transaction; PostgreSQL numbers a new record itself from a sequence
--   that no clerk may use or set (migration 5).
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

-- Closes what a clerk's own session could still bend:
-- * The history's time is the server's clock in UTC at the change itself
--   (clock_timestamp), neither the clerk's session time zone nor the start of a
--   transaction held open; readers show it in their own local time. Rows written
--   before were stamped in the session's zone, taken here as this session's.
-- * A record's number comes from a sequence that only the owner uses: no clerk
--   chooses it or sets the sequence. A record's number never changes and its row
--   version is counted by the database, whatever a statement says.
-- * Group membership is handed out by dovarn_grant_group and dovarn_revoke_group,
--   which run as dovarn_granter: a role of no login that holds the four groups with
--   the admin option and nothing else, so dovarn_admin members administer clerks
--   without CREATEROLE (which would let them take dovarn_owner). Only the four
--   groups, only to login roles of the site; built-in roles are refused.

UPDATE dovarn_history
    SET D_XGSJ = (D_XGSJ AT TIME ZONE current_setting('TimeZone')) AT TIME ZONE 'UTC';

CREATE OR REPLACE FUNCTION dovarn_write_history() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_fields CONSTANT text[] := ARRAY['vc_isin', 'vc_zqdm', 'vc_zqjc', 'l_sclb', 'd_ywrq',
        'd_fbrq', 'd_wyrq', 'd_cxwy', 'vc_wyjd', 'en_yfbxje', 'en_yflxje', 'en_yfbjje',
        'en_sjje', 'en_lxje', 'en_bjje', 'en_ewbcje', 'vc_fzrwyyy', 'vc_dbjgbh',
        'vc_dbjgblyyy', 'l_sfwy', 'l_sfztgz', 'vc_bz', 'l_clbz'];
    v_time CONSTANT timestamp := date_trunc('milliseconds', clock_timestamp() AT TIME ZONE 'UTC');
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
               (v_key ->> 'l_clbz')::integer, v_operation, session_user, v_time,
               f.n, upper(f.name), v_before ->> f.name, v_after ->> f.name
        FROM unnest(v_fields) WITH ORDINALITY AS f(name, n)
        WHERE v_operation <> 2 OR (v_before -> f.name) IS DISTINCT FROM (v_after -> f.name)
        ORDER BY f.n;
    RETURN NULL;
END
$$;

CREATE SEQUENCE dovarn_announcement_id_seq AS integer;
ALTER SEQUENCE dovarn_announcement_id_seq OWNER TO dovarn_owner;
ALTER SEQUENCE dovarn_announcement_id_seq OWNED BY dovarn_announcement.ID;
SELECT pg_catalog.setval('public.dovarn_announcement_id_seq',
    GREATEST((SELECT MAX(value) FROM id_counter WHERE name = 'dovarn_announcement'),
             (SELECT MAX(ID) FROM dovarn_announcement), 0) + 1, false);
REVOKE UPDATE ON id_counter FROM dovarn_editor, dovarn_admin;
REVOKE ALL ON SEQUENCE dovarn_announcement_id_seq FROM PUBLIC;

CREATE FUNCTION dovarn_number_record() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        IF NEW.id IS NOT NULL THEN
            RAISE EXCEPTION '债券违约公告的编号（ID）由数据库分配，不能指定'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        IF NEW.l_bbh IS DISTINCT FROM 1 THEN
            RAISE EXCEPTION '新记录的版本号（L_BBH）由数据库设定，不能指定'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        NEW.id := nextval('public.dovarn_announcement_id_seq');
    ELSE
        IF NEW.id IS DISTINCT FROM OLD.id THEN
            RAISE EXCEPTION '债券违约公告的编号（ID）不能修改'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        IF NEW.l_bbh IS DISTINCT FROM OLD.l_bbh AND NEW.l_bbh IS DISTINCT FROM OLD.l_bbh + 1 THEN
            RAISE EXCEPTION '记录的版本号（L_BBH）由数据库逐次加一，不能改为其他值'
                USING ERRCODE = 'insufficient_privilege';
        END IF;
        NEW.l_bbh := OLD.l_bbh + 1;
    END IF;
    RETURN NEW;
END
$$;

ALTER FUNCTION dovarn_number_record() OWNER TO dovarn_owner;
REVOKE ALL ON FUNCTION dovarn_number_record() FROM PUBLIC;

CREATE TRIGGER dovarn_announcement_numbers
    BEFORE INSERT OR UPDATE ON dovarn_announcement
    FOR EACH ROW EXECUTE FUNCTION dovarn_number_record();

DO $$
BEGIN
    CREATE ROLE dovarn_granter NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;

-- Roles are the cluster's: a second database finds the grant made (and says so).
SET LOCAL client_min_messages = warning;
GRANT dovarn_viewer, dovarn_editor, dovarn_auditor, dovarn_admin TO dovarn_granter
    WITH ADMIN OPTION;
SET LOCAL client_min_messages = notice;

-- The login role a group may be handed to or taken from; refuses anything else.
CREATE FUNCTION dovarn_check_membership(p_role text, p_group text) RETURNS void
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_role pg_roles%ROWTYPE;
BEGIN
    IF NOT pg_has_role(session_user, 'dovarn_admin', 'MEMBER')
       AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) THEN
        RAISE EXCEPTION '角色“%”无权管理用户组：需要 dovarn_admin 的成员或 PostgreSQL 超级用户',
            session_user USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF p_group IS NULL
       OR p_group NOT IN ('dovarn_viewer', 'dovarn_editor', 'dovarn_auditor', 'dovarn_admin') THEN
        RAISE EXCEPTION '“%”不是用户组', p_group USING ERRCODE = 'invalid_parameter_value';
    END IF;
    SELECT * INTO v_role FROM pg_roles WHERE rolname = p_role;
    IF NOT FOUND THEN
        RAISE EXCEPTION '角色“%”不存在', p_role USING ERRCODE = 'undefined_object';
    END IF;
    IF v_role.oid < 16384 OR p_role LIKE 'pg\_%' OR p_role LIKE 'dovarn\_%' THEN
        RAISE EXCEPTION '“%”是数据库或本系统自己的角色，不是用户', p_role
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF NOT v_role.rolcanlogin THEN
        RAISE EXCEPTION '角色“%”不能登录（NOLOGIN），不是用户', p_role
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;

CREATE FUNCTION dovarn_grant_group(p_role text, p_group text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM public.dovarn_check_membership(p_role, p_group);
    IF pg_has_role(p_role, p_group, 'MEMBER') AND EXISTS (
           SELECT 1 FROM pg_auth_members m WHERE m.roleid = p_group::regrole
           AND m.member = p_role::regrole) THEN
        RETURN false;
    END IF;
    EXECUTE format('GRANT %I TO %I', p_group, p_role);
    RETURN true;
END
$$;

CREATE FUNCTION dovarn_revoke_group(p_role text, p_group text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM public.dovarn_check_membership(p_role, p_group);
    IF NOT EXISTS (SELECT 1 FROM pg_auth_members m WHERE m.roleid = p_group::regrole
                   AND m.member = p_role::regrole) THEN
        RETURN false;
    END IF;
    EXECUTE format('REVOKE %I FROM %I', p_group, p_role);
    RETURN true;
END
$$;

ALTER FUNCTION dovarn_check_membership(text, text) OWNER TO dovarn_owner;
ALTER FUNCTION dovarn_grant_group(text, text) OWNER TO dovarn_granter;
ALTER FUNCTION dovarn_revoke_group(text, text) OWNER TO dovarn_granter;
REVOKE ALL ON FUNCTION dovarn_grant_group(text, text) FROM PUBLIC;
REVOKE ALL ON FUNCTION dovarn_revoke_group(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dovarn_grant_group(text, text) TO dovarn_admin;
GRANT EXECUTE ON FUNCTION dovarn_revoke_group(text, text) TO dovarn_admin;

-- @migration 6

-- The issuer of a security, as the bond master names it, for statistics by issuer;
-- Null where the master does not say.
ALTER TABLE securities ADD COLUMN vc_fxr VARCHAR(200);

-- @migration 7

-- Statistics read every announcement of a date range: an index holding every column
-- they aggregate lets the engine read the range in order from the index alone
-- instead of looking each row up in the table.
CREATE INDEX dovarn_announcement_statistics ON dovarn_announcement
    (D_WYRQ, L_SFWY, L_SCLB, VC_WYJD, VC_ISIN, D_CXWY, EN_YFLXJE, EN_YFBJJE, EN_SJJE, EN_LXJE,
     EN_BJJE, EN_EWBCJE);

-- @migration 8 postgresql

-- The bond master is kept by the administrators (its import): the database lets
-- only their group write it.
GRANT INSERT, UPDATE ON securities TO dovarn_admin;

-- @migration 9 sqlite

-- Every row of one change carries the same key, and on SQLite a change's number is
-- its first row's ID: the key index needs that first row alone to find the records
-- that held a key, one entry per change rather than one per field. An import of many
-- records then adds to it one entry per record, not one per field of each.
DROP INDEX dovarn_history_key;
CREATE INDEX dovarn_history_key ON dovarn_history (VC_ISIN, L_SCLB, D_WYRQ) WHERE ID = L_BGH;
