-- An AXF job: point (2-D and 3-D), line and area tables, a catalog row of geometry type 2, WGS 84
-- and UTM systems, integer and text domains (one of 60 codes, one empty), range constraints,
-- NOT NULL columns and features with NULL geometry columns.
CREATE TABLE geometry_columns(f_table_name nvarchar(128), g_table_name nvarchar(128), f_geometry_column nvarchar(128),
    coord_dimension int, geometry_type int, srid int);
CREATE TABLE spatial_ref_sys(srid int PRIMARY KEY, srtext nvarchar(2048));
CREATE TABLE axf_deleted_rows(table_name nvarchar(128), objectid int, status int, timestamp datetime);
CREATE TABLE axf_table_constraints(table_name nvarchar(128), column_name nvarchar(128), constraint_type nvarchar(20),
    constraint_name nvarchar(128));
CREATE TABLE axf_range_constraints(constraint_name nvarchar(128), minimum_value nvarchar(40), maximum_value nvarchar(40));

CREATE TABLE d_surface(code int PRIMARY KEY, description nvarchar(40));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO d_surface SELECT i, 'Surface ' || i FROM n;
UPDATE d_surface SET description = 'Gravel' WHERE code = 2;
UPDATE d_surface SET description = 'Asphalt' WHERE code = 3;
CREATE TABLE d_empty(code int PRIMARY KEY, description nvarchar(20));
CREATE TABLE d_kind(code nvarchar(4) PRIMARY KEY, description nvarchar(30));
INSERT INTO d_kind VALUES('HW', 'Highway'), ('LN', 'Lane'), ('TR', NULL);
CREATE TABLE d_size(code int PRIMARY KEY, description int);
INSERT INTO d_size VALUES(1, 10), (2, 20);

INSERT INTO spatial_ref_sys VALUES(4326, 'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]');
INSERT INTO spatial_ref_sys VALUES(32633, 'PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]]');

CREATE TABLE Trees(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime,
    AXF_GUID nvarchar(38), shape_x float, shape_y float, shape_length float,
    Species nvarchar(10) NOT NULL DEFAULT 'unknown', Height float, Girth int, Planted date, Checked datetime,
    Surface int REFERENCES d_surface(code), Hollow int REFERENCES d_empty(code), Size int REFERENCES d_size(code),
    Notes ntext, Seen time, Leaves smallint);
INSERT INTO axf_table_constraints VALUES('Trees', 'Height', 'RANGE', 'TreeHeight'), ('Trees', 'Girth', 'LIMIT', 'Other');
INSERT INTO axf_range_constraints VALUES('TreeHeight', '0.5', '80'), ('Other', '0', '1');
INSERT INTO Trees(objectid, axf_status, shape_x, shape_y, Species, Height, Girth, Planted, Checked, Surface, Notes, Seen)
    VALUES(11, NULL, 15.25, 48.5, 'Oak', 12.5, 140, '2016-03-09', '2016-03-09 09:05:00', 2, 'old', '09:05:07');
INSERT INTO Trees(objectid, axf_status, shape_x, shape_y, Species, Height, Surface)
    VALUES(12, 1, 15.75, 48.25, 'Birch', NULL, 3);
INSERT INTO Trees(objectid, axf_status, shape_x, shape_y, Species) VALUES(13, 2, NULL, 48.0, 'Ash');
INSERT INTO Trees(objectid, axf_status, shape_x, shape_y, Species, Planted) VALUES(NULL, 2, 16.0, 48.75, 'Elm', 'soon');

CREATE TABLE Wells(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime,
    shape_x float, shape_y float, shape_z float, Depth float);
INSERT INTO Wells(objectid, axf_status, shape_x, shape_y, shape_z, Depth) VALUES(21, 0, -500.5, -300.25, -12.5, 40);
INSERT INTO Wells(objectid, axf_status, shape_x, shape_y, shape_z, Depth) VALUES(22, 0, -400, -100, NULL, 30);

CREATE TABLE Roads(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime,
    shape image, shape_xmin float, shape_xmax float, shape_ymin float, shape_ymax float,
    Name nvarchar(30), Kind nvarchar(4) REFERENCES d_kind(code), Surface int NOT NULL DEFAULT 3 REFERENCES d_surface(code));
INSERT INTO Roads(objectid, axf_status, shape, shape_xmin, shape_xmax, shape_ymin, shape_ymax)
    VALUES(30, 0, NULL, -1000, 1000, -2000, NULL);

CREATE TABLE Parcels(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime,
    geom image, geom_xmin float, geom_xmax float, geom_ymin float, geom_ymax float, geom_area float,
    Owner nvarchar(30));

CREATE TABLE Odd(axf_objectid INTEGER PRIMARY KEY, objectid int, Label nvarchar(10));
INSERT INTO Odd(objectid, Label) VALUES(1, 'x');

INSERT INTO geometry_columns VALUES('Trees', 'Trees', 'SHAPE', 2, 1, 4326);
INSERT INTO geometry_columns VALUES('Wells', 'Wells', 'shape', 3, 1, 32633);
INSERT INTO geometry_columns VALUES('Roads', 'Roads', 'Shape', 2, 3, 4326);
INSERT INTO geometry_columns VALUES('Parcels', 'Parcels', 'GEOM', 2, 5, 9999);
INSERT INTO geometry_columns VALUES('Odd', 'Odd', 'shape', 2, 2, 4326);
