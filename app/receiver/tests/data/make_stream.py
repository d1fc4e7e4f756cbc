#!/usr/bin/env python3
"""Writes stream.nmea: a recorded-style receiver stream of 600 one-second epochs (GGA, GSA, SGP,
SGL, GST, ZDA, DTM, VTG and VEC as the receiver sends them, with a reply or two in between), and
the fuzz seeds in ../fuzz_corpus. Run it again only to change the data; the output is committed."""
import math
import os

def nmea(body):
    s = 0
    for c in body.encode():
        s ^= c
    return "$%s*%02X\r\n" % (body, s)

def lat_field(v):
    h = "N" if v >= 0 else "S"
    v = abs(v)
    d = int(v)
    return "%02d%09.6f,%s" % (d, (v - d) * 60, h)

def lon_field(v):
    h = "E" if v >= 0 else "W"
    v = abs(v)
    d = int(v)
    return "%03d%09.6f,%s" % (d, (v - d) * 60, h)

def epoch(i):
    t = 12 * 3600 + i
    hh, mm, ss = t // 3600, t // 60 % 60, t % 60
    time = "%02d%02d%02d.00" % (hh, mm, ss)
    lat = 48.1173 + 1e-6 * i
    lon = 11.5167 + 2e-6 * math.sin(i / 10)
    quality = [4, 5, 2, 1][i // 150 % 4]
    out = [nmea("GPGGA,%s,%s,%s,%d,%02d,0.9,%.3f,M,47.123,M,%s,%s" % (
        time, lat_field(lat), lon_field(lon), quality, 12 + i % 5, 545.4 + 0.01 * (i % 7),
        "1.0" if quality != 1 else "", "0042" if quality != 1 else ""))]
    out.append(nmea("GPZDA,%s,15,12,2026,00,00" % time))
    out.append(nmea("GPGSA,A,3,04,05,09,12,24,25,29,31,66,67,,,1.8,0.9,1.5"))
    sats = "".join(",%d,%d,%d,%.1f,%.1f,0.0,U,0" % (p, (p * 37) % 360, 10 + p % 70, 35 + p % 15, 30 + p % 12)
                   for p in (4, 5, 9, 12, 24, 25, 29, 31, 36, 44))
    out.append(nmea("PZEBR,SGP,10" + sats))
    sats = "".join(",%d,%d,%d,%.1f,%.1f,0.0,%d,0" % (p, (p * 53) % 360, 15 + p % 60, 33 + p % 10, 31 + p % 9, p % 3)
                   for p in (2, 3, 10, 11, 17, 18))
    out.append(nmea("PZEBR,SGL,06" + sats))
    out.append(nmea("GPGST,%s,1.2,0.015,0.010,45.0,0.012,0.010,0.025" % time))
    out.append(nmea("GPDTM,W84,,0.0000,N,0.0000,E,0.000,W84"))
    out.append(nmea("GPVTG,%.1f,T,,M,%.3f,N,%.3f,K,A" % ((i * 3) % 360, 0.1, 0.185)))
    out.append(nmea("PZEBR,VEC,%d,0,0.0,%.3f,%.3f,%.3f,0.010,0.010,0.020,0.000,0.000,0.000,0" % (
        {4: 3, 5: 2, 2: 1, 1: 0}[quality], 0.01, -0.02, 0.005)))
    if i % 60 == 0:
        out.append(nmea("PZEBR,A2D,1,0"))
        out.append(nmea("PZEBR,ACK"))
    return "".join(out)

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "stream.nmea"), "w", newline="") as f:
    f.write("".join(epoch(i) for i in range(600)))

seeds = {
    "epoch": epoch(1),
    "epoch_local_datum": epoch(2).replace(nmea("GPDTM,W84,,0.0000,N,0.0000,E,0.000,W84"),
                                          nmea("GPDTM,999,,0.0000,N,0.0000,E,0.000,W84")),
    "replies": "".join(nmea(b) for b in (
        "PZEBR,PRT,B,8", "PZEBR,NMO,B,8,1.00,3,GGA,1.00,GSA,1.00,DTM,1.00", "PZEBR,RID,KX,1,SxxxKxxxHxxx,4,5",
        "PZEBR,NPT,0,1", "PZEBR,CPD,MOD,ROV,3", "PZEBR,CPD,POS,4807.038000,N,01131.000000,E,+00545.400",
        "PZEBR,BAS,A,RT3,B,CMR", "PZEBR,SBD,ON", "PZEBR,ANP,OWN,ANT1", "PZEBR,RCP,REF,XYZ,1",
        "PZEBR,FIL,CUR,A001.DAT", "PZEBR,FIL,PTH,/data", "PZEBR,NRC,FIL,N1.DAT", "PZEBR,OCC,1,2,a,b",
        "PZEBR,ATL,ON,3,R", "PZEBR,REC,S", "PZEBR,OBI,120000.00,0.50,12", "PZEBR,WTI,0120,0", "PZEBR,NAK")),
    "banner": "RECEIVER VERSION: 4.20\r\nSYS fw: S4.20.17\r\nGNSS fw: G5.01.03\r\nREADY\r\n",
    "caster_table": "$PZEBR,NTR,TBL\r\nSOURCETABLE 200 OK\r\nSTR;MP1;Id;RTCM 3;1004;2;GPS;NET;DEU;48.1;11.5;1;0;gen;none;B;N;9600\r\nENDSOURCETABLE\r\n",
    "damaged": nmea("GPGGA,1,2")[:-3] + "ZZ\r\n" + "$GPGGA,120000.00,48" + "$PZEBR,SGP,28,1,2,3\r\nRECEIVER X\r\n",
}
corpus = os.path.join(here, "..", "fuzz_corpus")
for name, text in seeds.items():
    with open(os.path.join(corpus, name), "w", newline="") as f:
        f.write(text)
