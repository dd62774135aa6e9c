-- SPDX-License-Identifier: MIT
-- The tables of a cookvale data folder (one SQLite file, cookvale.db).
-- Field types: Long Integer -> INTEGER, Number -> REAL, Alpha n -> TEXT(n), Memo -> TEXT,
-- Logical -> INTEGER (0/1), Autoincrement -> INTEGER PRIMARY KEY AUTOINCREMENT.
-- The declared TEXT(n) carries the field's maximum length in characters: SQLite itself does not
-- enforce it, the cursor layer reads it through PRAGMA table_info and refuses longer values.
-- Index names are global in SQLite, so each is prefixed with its table's name.
-- "Desc" is an SQL keyword and must always be quoted.

-- Food tables ------------------------------------------------------------------------------

CREATE TABLE FD_GROUP (
  FdGrp_Cd INTEGER PRIMARY KEY,
  FdGrp_Desc TEXT(33)
);

CREATE TABLE FOOD_DES (
  NDB_No INTEGER PRIMARY KEY,
  FdGrp_Cd INTEGER,
  "Desc" TEXT(177)
);
-- The food list runs by name as a person reads it (case and accents ignored, then by number):
-- read in this index's order it needs no sort, and the index holds every column the list shows.
-- FOLD is the database layer's own collation, so this table is written through that layer.
CREATE INDEX FOOD_DES_Name_Index ON FOOD_DES ("Desc" COLLATE FOLD, NDB_No, FdGrp_Cd);

CREATE TABLE NUT_DATA (
  NDB_No INTEGER,
  Nutr_No INTEGER,
  Nutr_Val REAL,
  PRIMARY KEY (NDB_No, Nutr_No)
);
CREATE INDEX NUT_DATA_NDB_Index ON NUT_DATA (NDB_No);
-- Saved searches with a nutrient rule ask for the foods whose value of one nutrient compares.
CREATE INDEX NUT_DATA_Nutr_Index ON NUT_DATA (Nutr_No, Nutr_Val);

CREATE TABLE NUTR_DEF (
  Nutr_No INTEGER PRIMARY KEY,
  Units TEXT(7),
  NutrDesc TEXT(34)
);

CREATE TABLE WEIGHT (
  Weight_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  NDB_No INTEGER,
  Amount REAL,
  Msre_Desc TEXT(77),
  Gm_Wgt REAL
);
CREATE INDEX WEIGHT_NDB_Index ON WEIGHT (NDB_No);

CREATE TABLE Nutr_Preference (
  Nutr_No INTEGER
);

-- Recipe tables ----------------------------------------------------------------------------

CREATE TABLE Recipe_Des (
  R_ID INTEGER PRIMARY KEY,
  "Recipe Name" TEXT(179),
  Cuisine_ID REAL,
  "Preperation Time" REAL,
  "Cooking Time" REAL,
  "Number of Serves" REAL,
  Procedures TEXT,
  Author TEXT(80),
  Source TEXT(179),
  "Web Page Name" TEXT(225),
  "Web Page Link" TEXT
);
-- The import's duplicate check looks a name up ignoring case.
CREATE INDEX Recipe_Des_Name_Index ON Recipe_Des ("Recipe Name" COLLATE NOCASE);
-- The recipe list runs by name as a person reads it (case and accents ignored, then by key):
-- read in this index's order, its first rows come without sorting every recipe.
CREATE INDEX Recipe_Des_List_Index ON Recipe_Des ("Recipe Name" COLLATE FOLD, R_ID);
-- The recipes of one cuisine are found through it; the narrowest index of the table, it is also
-- what a count of every recipe (the list's length) reads: a quarter of the pages of a name index.
CREATE INDEX Recipe_Des_Cuisine_Index ON Recipe_Des (Cuisine_ID);

CREATE TABLE Recipe_Cuisine (
  Cuisine_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Cuisine TEXT(50)
);

CREATE TABLE Recipe_Types (
  RTYPE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  "Recipe Type" TEXT(60)
);

CREATE TABLE Recipe_DesAndTypes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  RTYPE_ID INTEGER,
  R_ID INTEGER
);
CREATE INDEX Recipe_DesAndTypes_R_Index ON Recipe_DesAndTypes (R_ID);
-- Whether a recipe has a type (asked before the type is deleted) is found through it, not by
-- reading every type link.
CREATE INDEX Recipe_DesAndTypes_Type_Index ON Recipe_DesAndTypes (RTYPE_ID);

CREATE TABLE Recipe_Ingredients (
  R_ING_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  "Ingredient Name" TEXT(179),
  R_ID INTEGER,
  Quantity REAL,
  Unit TEXT(80),
  NDB_No INTEGER,
  NDB_ByGram INTEGER,
  NDB_Quantity REAL,
  NDB_Weight_ID REAL,
  WeightInGram REAL
);
CREATE INDEX Recipe_Ingredients_R_INDEX ON Recipe_Ingredients (R_ID);
-- The recipes that use a food (asked when it is deleted or its values change) are found
-- through it, not by reading every ingredient.
CREATE INDEX Recipe_Ingredients_NDB_Index ON Recipe_Ingredients (NDB_No);

CREATE TABLE Recipe_NUT_DATA (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  R_ID INTEGER,
  Nutr_No INTEGER,
  Nutr_Val REAL
);
CREATE INDEX Recipe_NUT_DATA_R_Index ON Recipe_NUT_DATA (R_ID);

-- Staging copies of one recipe's ingredients and totals while it is edited. They hold a single
-- recipe's rows and no cursor follows a master through them, so they need no index of their
-- own (the ingredient's nutrients are found through NUT_DATA_NDB_Index).
CREATE TABLE Recipe_Ingredients_Add (
  R_ING_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  "Ingredient Name" TEXT(179),
  R_ID INTEGER,
  Quantity REAL,
  Unit TEXT(80),
  NDB_No INTEGER,
  NDB_ByGram INTEGER,
  NDB_Quantity REAL,
  NDB_Weight_ID REAL,
  WeightInGram REAL
);

CREATE TABLE Recipe_NUT_DATA_Add (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  R_ID INTEGER,
  Nutr_No INTEGER,
  Nutr_Val REAL
);

-- Search tables ----------------------------------------------------------------------------

CREATE TABLE Food_SimpleSearch (
  Keyword TEXT(255)
);

CREATE TABLE Recipe_SimpleSearch (
  Keyword TEXT(255)
);

CREATE TABLE FD_AdvancedSearch (
  SID INTEGER PRIMARY KEY,
  S_NAME TEXT(255)
);

CREATE TABLE R_AdvancedSearch (
  SID INTEGER PRIMARY KEY,
  S_NAME TEXT(255)
);

CREATE TABLE FD_AdvancedSearchRules (
  Rule_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Field TEXT(128),
  Condition TEXT(128),
  RValue TEXT(255),
  ExtraInfo TEXT(255),
  SID INTEGER
);
CREATE INDEX FD_AdvancedSearchRules_SQL_Index ON FD_AdvancedSearchRules (SID);

CREATE TABLE R_AdvancedSearchRules (
  Rule_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Field TEXT(128),
  Condition TEXT(128),
  RValue TEXT(255),
  ExtraInfo TEXT(255),
  SID INTEGER
);
CREATE INDEX R_AdvancedSearchRules_SQL_Index ON R_AdvancedSearchRules (SID);

-- Keyword indexes ---------------------------------------------------------------------------
-- Trigram indexes of the food descriptions and recipe names, so a keyword search ("contains")
-- reads the matching rows instead of every row. Each holds the names as LOWER() gives them and
-- compares case-sensitively, so a phrase of the lowered keyword finds exactly the rows whose
-- LOWER(name) LIKE '%keyword%': the searches need no second test, and a count of the index's
-- matches is the count of the list. Triggers keep them in step with every insert, update and
-- delete.

CREATE VIRTUAL TABLE FOOD_DES_Search USING fts5("Desc", tokenize = 'trigram case_sensitive 1');
CREATE TRIGGER FOOD_DES_Search_Insert AFTER INSERT ON FOOD_DES BEGIN
  INSERT INTO FOOD_DES_Search (rowid, "Desc") VALUES (new.NDB_No, LOWER(new."Desc"));
END;
CREATE TRIGGER FOOD_DES_Search_Delete AFTER DELETE ON FOOD_DES BEGIN
  DELETE FROM FOOD_DES_Search WHERE rowid = old.NDB_No;
END;
CREATE TRIGGER FOOD_DES_Search_Update AFTER UPDATE OF NDB_No, "Desc" ON FOOD_DES BEGIN
  DELETE FROM FOOD_DES_Search WHERE rowid = old.NDB_No;
  INSERT INTO FOOD_DES_Search (rowid, "Desc") VALUES (new.NDB_No, LOWER(new."Desc"));
END;

CREATE VIRTUAL TABLE Recipe_Des_Search USING fts5("Recipe Name", tokenize = 'trigram case_sensitive 1');
CREATE TRIGGER Recipe_Des_Search_Insert AFTER INSERT ON Recipe_Des BEGIN
  INSERT INTO Recipe_Des_Search (rowid, "Recipe Name") VALUES (new.R_ID, LOWER(new."Recipe Name"));
END;
CREATE TRIGGER Recipe_Des_Search_Delete AFTER DELETE ON Recipe_Des BEGIN
  DELETE FROM Recipe_Des_Search WHERE rowid = old.R_ID;
END;
CREATE TRIGGER Recipe_Des_Search_Update AFTER UPDATE OF R_ID, "Recipe Name" ON Recipe_Des BEGIN
  DELETE FROM Recipe_Des_Search WHERE rowid = old.R_ID;
  INSERT INTO Recipe_Des_Search (rowid, "Recipe Name") VALUES (new.R_ID, LOWER(new."Recipe Name"));
END;

-- Word index of the food descriptions ---------------------------------------------------------
-- Ranks the foods an ingredient line names (bm25). Words are stemmed, so "eggs" finds "Egg".
-- It reads the descriptions from FOOD_DES itself and the triggers keep it in step.
CREATE VIRTUAL TABLE FOOD_DES_Words USING fts5(
  "Desc", content='FOOD_DES', content_rowid='NDB_No', tokenize='porter unicode61 remove_diacritics 2'
);
CREATE TRIGGER FOOD_DES_Words_Insert AFTER INSERT ON FOOD_DES BEGIN
  INSERT INTO FOOD_DES_Words (rowid, "Desc") VALUES (new.NDB_No, new."Desc");
END;
CREATE TRIGGER FOOD_DES_Words_Delete AFTER DELETE ON FOOD_DES BEGIN
  INSERT INTO FOOD_DES_Words (FOOD_DES_Words, rowid, "Desc") VALUES ('delete', old.NDB_No, old."Desc");
END;
CREATE TRIGGER FOOD_DES_Words_Update AFTER UPDATE OF NDB_No, "Desc" ON FOOD_DES BEGIN
  INSERT INTO FOOD_DES_Words (FOOD_DES_Words, rowid, "Desc") VALUES ('delete', old.NDB_No, old."Desc");
  INSERT INTO FOOD_DES_Words (rowid, "Desc") VALUES (new.NDB_No, new."Desc");
END;
