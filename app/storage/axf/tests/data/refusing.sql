-- A point table (after job.sql) whose columns take no NULL and have no default: a range, a text
-- domain, an integer domain without a pick list and a date.
CREATE TABLE Posts(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, axf_timestamp datetime,
    shape_x float, shape_y float, Height float NOT NULL, Kind nvarchar(4) NOT NULL REFERENCES d_kind(code),
    Size int NOT NULL REFERENCES d_size(code), Planted date NOT NULL, Note nvarchar(20));
INSERT INTO axf_table_constraints VALUES('Posts', 'Height', 'RANGE', 'PostHeight');
INSERT INTO axf_range_constraints VALUES('PostHeight', '0.5', '80');
INSERT INTO geometry_columns VALUES('Posts', 'Posts', 'shape', 2, 1, 4326);
