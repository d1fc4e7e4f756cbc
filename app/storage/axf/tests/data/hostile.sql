-- Names from the file that would change a statement if they went into SQL unquoted, and a
-- sentinel table that must survive.
CREATE TABLE geometry_columns(f_table_name nvarchar(128), g_table_name nvarchar(128), f_geometry_column nvarchar(128),
    coord_dimension int, geometry_type int, srid int);
CREATE TABLE spatial_ref_sys(srid int PRIMARY KEY, srtext nvarchar(2048));
CREATE TABLE axf_deleted_rows(table_name nvarchar(128), objectid int, status int, timestamp datetime);
CREATE TABLE axf_table_constraints(table_name nvarchar(128), column_name nvarchar(128), constraint_type nvarchar(20),
    constraint_name nvarchar(128));
CREATE TABLE axf_range_constraints(constraint_name nvarchar(128), minimum_value nvarchar(40), maximum_value nvarchar(40));
CREATE TABLE sentinel(v int);
INSERT INTO sentinel VALUES(42);
INSERT INTO spatial_ref_sys VALUES(4326, 'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]');
CREATE TABLE "d_what's ""this"" ?"(code int PRIMARY KEY, description nvarchar(20));
INSERT INTO "d_what's ""this"" ?" VALUES(1, 'One?'), (2, 'Two''s');
CREATE TABLE "Roads""; drop table spatial_ref_sys; --"(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int,
    axf_timestamp datetime, "pt ""q""?_x" float, "pt ""q""?_y" float,
    "Name with blank" nvarchar(20), "it's ""quoted"" ?" nvarchar(20), "Code ?" int REFERENCES "d_what's ""this"" ?"(code));
INSERT INTO "Roads""; drop table spatial_ref_sys; --" VALUES(1, 5, 0, NULL, 1.5, 2.5, 'a ? b', 'c '' d', 2);
CREATE TABLE Roads(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime,
    "pt ""q""?_x" float, "pt ""q""?_y" float);
INSERT INTO Roads VALUES(1, 9, 0, NULL, -7, -8);
INSERT INTO axf_table_constraints VALUES('Roads"; drop table spatial_ref_sys; --', 'Name with blank', 'RANGE', 'r''1');
INSERT INTO geometry_columns VALUES('Roads"; drop table spatial_ref_sys; --', 'Roads"; drop table spatial_ref_sys; --',
    'PT "Q"?', 2, 1, 4326);
