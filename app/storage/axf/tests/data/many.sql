-- A catalog of 61 point tables, one more than a map holds.
CREATE TABLE geometry_columns(f_table_name nvarchar(128), g_table_name nvarchar(128), f_geometry_column nvarchar(128),
    coord_dimension int, geometry_type int, srid int);
CREATE TABLE spatial_ref_sys(srid int PRIMARY KEY, srtext nvarchar(2048));
CREATE TABLE P(axf_objectid INTEGER PRIMARY KEY, objectid int, axf_status int, shape_x float, shape_y float);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 61)
INSERT INTO geometry_columns SELECT 'P', 'P', 'shape', 2, 1, 0 FROM n;
