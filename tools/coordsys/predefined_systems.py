"""The delivered coordinate-system list, built from PROJ's EPSG database (Debian's proj.db through
pyproj), and what PROJ makes of each of its systems.

Each system of SYSTEMS is one projected EPSG system under a three-level name. Its line is the
program's WKT dialect: a COMPD_CS of the projected system and an ellipsoidal VERT_CS, the projection
class one of the program's names, angles in degrees counted from Greenwich, lengths in metres and
the datum's seven parameters (position-vector rotations, as TOWGS84 holds them) from the first
Helmert transformation to WGS 84 that PROJ offers for the system's geographic system whose
rotations are small (MAX_ROTATION).

Used by make_predefined_csl.py (the list) and by app/coordsys/tests/data/make_peer_data.py (the
peer outputs the list is checked against).
"""

import math

from pyproj import CRS, Transformer
from pyproj.transformer import TransformerGroup

WGS84 = CRS.from_epsg(4326)


def _utm():
    rows = []
    for hemisphere, base in (("N", 32600), ("S", 32700)):
        for zone in range(1, 61):
            rows.append(("UTM/WGS 84/UTM zone %d%s" % (zone, hemisphere), base + zone))
    return rows


# (three-level name, EPSG code of the projected system)
SYSTEMS = _utm() + [
    ("UPS/WGS 84/UPS North", 32661),
    ("UPS/WGS 84/UPS South", 32761),
    ("ANTARCTICA/WGS 84/Antarctic Polar Stereographic", 3031),
    ("ARCTIC/WGS 84/NSIDC Sea Ice Polar Stereographic North", 3413),
    ("AUSTRALIA/GDA94/MGA zone 55", 28355),
    ("BELGIUM/BELGE 1972/Belgian Lambert 72", 31370),
    ("CZECH REPUBLIC/S-JTSK/Krovak", 5513),
    ("FRANCE/ED50/EuroLambert", 2192),
    ("FRANCE/RGF93/Lambert-93", 2154),
    ("GERMANY/DHDN/Gauss-Kr\u00fcger zone 2", 31466),
    ("GERMANY/DHDN/Gauss-Kr\u00fcger zone 3", 31467),
    ("GERMANY/DHDN/Gauss-Kr\u00fcger zone 4", 31468),
    ("GERMANY/DHDN/Gauss-Kr\u00fcger zone 5", 31469),
    ("HUNGARY/HD72/EOV", 23700),
    ("ITALY/MONTE MARIO/Italy zone 1", 3003),
    ("MALAYSIA/GDM2000/Peninsula RSO", 3375),
    ("NETHERLANDS/AMERSFOORT/RD New", 28992),
    ("NEW ZEALAND/NZGD2000/New Zealand Transverse Mercator 2000", 2193),
    ("POLAND/ETRF2000-PL/CS92", 2180),
    ("ROMANIA/PULKOVO 1942(58)/Stereo 70", 3844),
    ("SWEDEN/SWEREF99/SWEREF99 TM", 3006),
    ("SWITZERLAND/CH1903/LV03", 21781),
    ("UK/OSGB36/British National Grid", 27700),
]

# Datums PROJ offers no Helmert transformation to WGS 84 for: realisations of the international
# frame, which the program treats as WGS 84.
ZERO_SHIFT_DATUMS = {"WGS 84", "GDM2000"}

# EPSG method code -> (program class, [(program parameter, EPSG parameter code)])
_ORIGIN = [("latitude_of_origin", 8801), ("central_meridian", 8802), ("scale_factor", 8805),
           ("false_easting", 8806), ("false_northing", 8807)]
_LAMBERT_2SP = [("latitude_of_origin", 8821), ("central_meridian", 8822), ("standard_parallel_1", 8823),
                ("standard_parallel_2", 8824), ("false_easting", 8826), ("false_northing", 8827)]
_HOTINE = [("latitude_of_center", 8811), ("longitude_of_center", 8812), ("azimuth", 8813),
           ("rectified_grid_angle", 8814), ("scale_factor", 8815)]
METHODS = {
    9807: ("Transverse_Mercator", _ORIGIN),
    9801: ("Lambert_Conformal_Conic_1SP", _ORIGIN),
    9802: ("Lambert_Conformal_Conic_2SP", _LAMBERT_2SP),
    9803: ("Lambert_Conformal_Conic_2SP_Belgium", _LAMBERT_2SP),
    9809: ("Oblique_Stereographic", _ORIGIN),
    9810: ("Stereographic", _ORIGIN),
    9806: ("Cassini_Soldner", [("latitude_of_origin", 8801), ("central_meridian", 8802),
                               ("false_easting", 8806), ("false_northing", 8807)]),
    9812: ("Hotine_Oblique_Mercator", _HOTINE + [("false_easting", 8806), ("false_northing", 8807)]),
    9815: ("Oblique_Mercator", _HOTINE + [("false_easting", 8816), ("false_northing", 8817)]),
    9819: ("Krovak", [("latitude_of_center", 8811), ("longitude_of_center", 8833), ("azimuth", 1036),
                      ("pseudo_standard_parallel_1", 8818), ("scale_factor", 8819),
                      ("false_easting", 8806), ("false_northing", 8807)]),
}
# Polar stereographic variant B: written as the polar aspect with its scale at the pole.
POLAR_B = 9829

# The transformation library turns positions by the exact product of the three rotations, the
# published method by their linear form; the two part by about |rotation|^2 times the earth's
# radius, a millimetre at 2.5 arc seconds. Datums take a transformation with rotations within this.
MAX_ROTATION = 2.5


def number(value):
    """A value as the list writes it: the shortest text that reads back as the same double."""
    if value == 0:
        return "0"
    text = repr(float(value))
    if text.endswith(".0"):
        text = text[:-2]
    return text


def _in_unit(parameter):
    """A parameter of a PROJJSON conversion in degrees, metres or unity."""
    unit = parameter.get("unit", "unity")
    value = float(parameter["value"])
    if isinstance(unit, str):
        if unit in ("degree", "metre", "unity"):
            return value
        raise ValueError("unit %s of %s" % (unit, parameter["name"]))
    factor = float(unit["conversion_factor"])
    if unit["type"] == "AngularUnit":
        return value * factor / (math.pi / 180.0)
    return value * factor


def conversion_parameters(crs):
    """The EPSG parameters of a projected system's conversion: {code: value in degrees or metres}."""
    values = {}
    for parameter in crs.coordinate_operation.to_json_dict()["parameters"]:
        values[parameter["id"]["code"]] = _in_unit(parameter)
    return values


def polar_b_scale(ellipsoid, parallel):
    """The scale at the pole of a polar stereographic projection true at `parallel` (degrees)."""
    f = 1.0 / ellipsoid.inverse_flattening
    e = math.sqrt(f * (2.0 - f))
    phi = math.radians(abs(parallel))
    s = math.sin(phi)
    m = math.cos(phi) / math.sqrt(1.0 - e * e * s * s)
    t = math.tan(math.pi / 4.0 - phi / 2.0) / ((1.0 - e * s) / (1.0 + e * s)) ** (e / 2.0)
    return m * math.sqrt((1.0 + e) ** (1.0 + e) * (1.0 - e) ** (1.0 - e)) / (2.0 * t)


def program_projection(crs):
    """(class, [(name, value)]) of the program's projection for an EPSG projected system."""
    method = int(crs.coordinate_operation.method_code)
    values = conversion_parameters(crs)
    if method == POLAR_B:
        parallel = values[8832]
        return "Stereographic", [("latitude_of_origin", 90.0 if parallel > 0 else -90.0),
                                 ("central_meridian", values[8833]),
                                 ("scale_factor", polar_b_scale(crs.ellipsoid, parallel)),
                                 ("false_easting", values[8806]), ("false_northing", values[8807])]
    if method not in METHODS:
        raise ValueError("EPSG method %d has no program class" % method)
    name, table = METHODS[method]
    return name, [(parameter, values[code]) for parameter, code in table]


def _helmert_value(parameter):
    """A Helmert parameter in metres, arc seconds or parts per million."""
    unit = parameter.get("unit")
    value = float(parameter["value"])
    if unit in ("metre", "arc-second", "parts per million"):
        return value
    if isinstance(unit, dict) and "conversion_factor" in unit:
        factor = float(unit["conversion_factor"])
        if unit.get("type") == "AngularUnit":
            return value * factor / (math.pi / 648000.0)
        if unit.get("type") == "LinearUnit":
            return value * factor
        if unit.get("type") == "ScaleUnit":
            return value * factor * 1e6
    raise ValueError("unit %s of %s" % (unit, parameter["name"]))


def seven_parameters(geographic):
    """The first Helmert transformation PROJ offers from `geographic` to WGS 84, as TOWGS84 numbers
    (position-vector rotations in arc seconds, scale in ppm), and its name."""
    if geographic.name in ZERO_SHIFT_DATUMS:
        return [0.0] * 7, "none"
    for transformer in TransformerGroup(geographic, WGS84).transformers:
        operation = transformer.to_json_dict()
        if operation.get("type") != "Transformation":
            continue
        method = operation["method"].get("id", {}).get("code")
        if method not in (9603, 9606, 9607):
            continue
        values = {p["id"]["code"]: _helmert_value(p) for p in operation["parameters"]}
        shift = [values[8605], values[8606], values[8607]]
        if method == 9603:
            shift += [0.0, 0.0, 0.0, 0.0]
        else:
            sign = -1.0 if method == 9607 else 1.0
            shift += [sign * values[8608], sign * values[8609], sign * values[8610], values[8611]]
            if max(abs(v) for v in shift[3:6]) > MAX_ROTATION:
                continue
        return shift, operation["name"]
    raise ValueError("no Helmert transformation from %s to WGS 84" % geographic.name)


def system_line(name, code):
    """The list line (without terminator) of one system, and the transformation it took."""
    crs = CRS.from_epsg(code)
    geographic = crs.geodetic_crs
    if geographic.prime_meridian.longitude != 0 or crs.axis_info[0].unit_name != "metre":
        raise ValueError("EPSG:%d is not a metre system on Greenwich" % code)
    projection, parameters = program_projection(crs)
    shift, operation = seven_parameters(geographic)
    ellipsoid = crs.ellipsoid
    axes = 'AXIS["X",South],AXIS["Y",West]' if projection == "Krovak" else 'AXIS["East",East],AXIS["North",North]'
    line = ('COMPD_CS["%s",PROJCS["",GEOGCS["",DATUM["%s",SPHEROID["%s",%s,%s] ,TOWGS84[%s]],'
            'PRIMEM["Greenwich",0],UNIT["Radians",1],AXIS["Long",East],AXIS["Lat",North]],PROJECTION["%s"],'
            % (name, geographic.name, ellipsoid.name, number(ellipsoid.semi_major_metre),
               number(ellipsoid.inverse_flattening), ",".join(number(v) for v in shift), projection))
    line += "".join('PARAMETER["%s",%s],' % (p, number(v)) for p, v in parameters)
    line += ('UNIT["Meters",1],%s],VERT_CS["",VERT_DATUM["Ellipsoid",2002],UNIT["Meters",1],'
             'AXIS["Ellips height",Up]]]' % axes)
    return line, operation


def peer_points(code):
    """Three points (longitude, latitude in degrees) inside the system's area of use."""
    west, south, east, north = CRS.from_epsg(code).area_of_use.bounds
    if east < west:
        east += 360.0
    points = []
    for fx, fy in ((0.5, 0.5), (0.25, 0.3), (0.7, 0.75)):
        lon = west + fx * (east - west)
        if lon > 180.0:
            lon -= 360.0
        points.append((round(lon, 6), round(south + fy * (north - south), 6)))
    return points


def peer_grid(code, shift, points, ellipsoid=None):
    """What PROJ gives for WGS 84 points in an EPSG system reached through the seven parameters
    `shift`: WGS 84 to the system's geographic coordinates by the Helmert step, then the EPSG
    conversion. `ellipsoid` ((a, rf)) replaces the EPSG system's."""
    crs = CRS.from_epsg(code)
    if ellipsoid is None:
        ellipsoid = (crs.ellipsoid.semi_major_metre, crs.ellipsoid.inverse_flattening)
    helmert = ("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=cart +ellps=WGS84 "
               "+step +inv +proj=helmert +x=%r +y=%r +z=%r +rx=%r +ry=%r +rz=%r +s=%r +convention=position_vector "
               "+step +inv +proj=cart +a=%r +rf=%r +step +proj=unitconvert +xy_in=rad +xy_out=deg"
               % (tuple(shift) + tuple(ellipsoid)))
    datum_step = Transformer.from_pipeline(helmert)
    base = CRS.from_proj4("+proj=longlat +a=%r +rf=%r +no_defs +type=crs" % tuple(ellipsoid))
    projected = CRS.from_proj4(_conversion_proj(crs, ellipsoid))
    conversion = Transformer.from_crs(base, projected, always_xy=True)
    out = []
    for lon, lat in points:
        glon, glat, _ = datum_step.transform(lon, lat, 0.0)
        x, y = conversion.transform(glon, glat)
        out.append((x, y))
    return out


def _conversion_proj(crs, ellipsoid):
    """The EPSG system's conversion as a PROJ string on `ellipsoid`, without datum shift."""
    text = crs.to_proj4()
    kept = [t for t in text.split() if not t.startswith(("+ellps=", "+datum=", "+towgs84=", "+nadgrids=",
                                                           "+a=", "+b=", "+rf=", "+R="))]
    return " ".join(kept) + " +a=%r +rf=%r" % ellipsoid
