#!/bin/sh
# Regenerates str2str_sourcetable.txt: the source table that RTKLIB's str2str (Debian package rtklib)
# serves as an NTRIP caster on an ephemeral loopback port, fetched as an NTRIP 1.0 client asks.
set -e
cd "$(dirname "$0")"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
timeout 6 str2str -in "tcpsvr://:$((port + 1))" \
    -out "ntripc://:$port/VELTRA1:VELTRA1;RTCM 3.2;1005(10),1077(1);2;GPS+GLO;NONE;DEU;52.52;13.40;0;0;str2str;none;N;N;9600;" \
    >/dev/null 2>&1 &
sleep 2
python3 - "$port" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
s.sendall(b"GET / HTTP/1.0\r\nUser-Agent: NTRIP VeltraTest/1.0\r\n\r\n")
data = b""
while True:
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
open("str2str_sourcetable.txt", "wb").write(data)
PY
wait
