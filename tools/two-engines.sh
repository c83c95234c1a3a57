#!/usr/bin/env bash
# Two engines, each in its own Wine prefix, talking over the TCP line on the loopback address.
#
#   two-engines.sh BUILD_DIR          the far engine registers and listens on its peer from its
#                                     settings (Peer1, Peer1Listen "True") and has a server
#                                     application; the near engine's application opens a path
#                                     to it (DCP, DCO with NOTIFY), asks DCG of the path, sends
#                                     a SYN and an ASY to the far server, closes (NOTIFY), DCR.
#                                     Then the other way round: a near application listens on a
#                                     peer (DCP, LISTEN), the far engine's application calls it
#                                     and works with a near server across the path, hangs up,
#                                     and the near application sees both NOTIFYs, UNLISTEN, DCR.
#   two-engines.sh BUILD_DIR bench    throughput of NOR data commands of 1 KiB and 16 KiB through
#                                     both engines, of the same bytes over a TCP connection with
#                                     no engine (the floor), of the same frames written in raw
#                                     mode by a raw application on the near side (through the
#                                     far engine only), of the same NORs handed to an application
#                                     by the platform alone (the delivery ceiling: mapping and
#                                     messages as the engine must make them, no engine), and the
#                                     ratios.
#
# The near engine uses the build's prefix, the far one BUILD_DIR/wineprefix-far (made when
# missing). Every process started here is ended by its own id; each prefix's wineserver is
# the only one stopped, and only the far one, which nothing else uses.
set -euo pipefail
build=$(cd "$1" && pwd)
mode=${2:-test}
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
run=$top/cmake/wine-run.sh
near=${WINEPREFIX:-$build/wineprefix}
far=$build/wineprefix-far
export TOV_BUILD_DIR=$build
port=$(( 20000 + ($$ % 20000) ))
seconds=${BENCH_SECONDS:-3}

[ -d "$near" ] || "$top/scripts/prefix.sh" "$near" >/dev/null
[ -d "$far" ] || "$top/scripts/prefix.sh" "$far" >/dev/null

pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -f "$bin/two-engines-$$.reg" "$bin/two-engines-$$.id" "$bin/two-engines-$$.near.id" "$bin/two-engines-$$.ready"
    WINEPREFIX=$far reg_clear || true
    WINEPREFIX=$far wineserver -k 2>/dev/null || true
}
reg_clear() {
    "$run" reg delete 'HKCU\Software\Tolva\Tov3\Peer' /f >/dev/null 2>&1
    "$run" reg delete 'HKCU\Software\Tolva\Tov3\TOVEngine' /f >/dev/null 2>&1
}
trap cleanup EXIT

cd "$bin"
for p in "$near" "$far"; do
    if ! WINEPREFIX=$p "$run" ./tovprobe.exe gone 0 >/dev/null; then
        echo "two engines: an engine is already running in $p" >&2
        exit 1
    fi
done

idfile=two-engines-$$.id
rm -f "$idfile"
if [ "$mode" = bench ]; then
    WINEPREFIX=$far "$run" ./tovpath.exe floor-recv "$port" &
    pids+=($!)
    floor=$(WINEPREFIX=$near "$run" ./tovpath.exe floor-send "$port" "$seconds")
    echo "$floor" | tr -d '\r'
    ceiling=$(WINEPREFIX=$far "$run" ./tovpath.exe ceiling "$seconds")
    echo "$ceiling" | tr -d '\r'
    port=$((port + 1))
fi

# The far engine's settings: its own machine identifier and a peer line that listens on the
# port (the near engine is whoever calls).
cat > "two-engines-$$.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Tolva\\Tov3\\TOVEngine]
"MyMachineID"="2222"

[HKEY_CURRENT_USER\\Software\\Tolva\\Tov3\\Peer]
"Peer1"="P_1(\\"near\\",\\"t\\",\\"TCP\\",\\"127.0.0.1\\",\\"$port\\",\\"\\")"
"Peer1Listen"="True"
EOF
WINEPREFIX=$far "$run" regedit /S "two-engines-$$.reg"

echo "two engines: far engine (prefix $far, listening on 127.0.0.1:$port)"
WINEPREFIX=$far "$run" ./tov3.exe &
pids+=($!)
WINEPREFIX=$far "$run" ./tovprobe.exe find 30 >/dev/null
# The far server stays while the near side works: when the far engine's last application
# leaves, that engine closes, and with it the path.
WINEPREFIX=$far "$run" ./tovpath.exe sink Sched "$idfile" $((seconds * 2 + 240)) &
pids+=($!)
for _ in $(seq 1 150); do [ -s "$idfile" ] && break; sleep 0.2; done
[ -s "$idfile" ] || { echo "two engines: the far server did not register" >&2; exit 1; }
id=$(tr -d '\r\n' < "$idfile")

echo "two engines: near engine (prefix $near)"
WINEPREFIX=$near "$run" ./tov3.exe &
pids+=($!)
WINEPREFIX=$near "$run" ./tovprobe.exe find 30 >/dev/null

status=0
if [ "$mode" = bench ]; then
    through=$(WINEPREFIX=$near "$run" ./tovpath.exe bench TCP 127.0.0.1 "$port" "$id" "$seconds") || status=$?
    echo "$through"
    # Raw mode on the near side: the same NOR frames written to the line by a raw application,
    # through the far engine only. tovrawbench starts the near engine again (with the TCP
    # medium) once the first one has closed itself.
    WINEPREFIX=$near "$run" ./tovprobe.exe gone 30 >/dev/null || true
    raw=$(WINEPREFIX=$near "$run" ./tovrawbench.exe far "$port" "$id" "$seconds") || status=$?
    echo "$raw"
    echo "$floor" "$ceiling" "$through" "$raw" | tr -d '\r' | awk '
        { for (i = 1; i + 2 <= NF; i += 3) rate[$i " " $(i + 1)] = $(i + 2) }
        END {
            for (s = 0; s < 2; ++s) {
                size = s ? 16384 : 1024
                e = rate["engine " size]; f = rate["floor " size]; r = rate["raw " size]; c = rate["ceiling " size]
                printf "NOR %5d bytes: engine %.1f KiB/s, floor %.1f KiB/s, ratio %.2f\n", size, e, f, (f > 0 ? e / f : 0)
                printf "NOR %5d bytes: raw mode %.1f KiB/s, floor %.1f KiB/s, ratio %.2f\n", size, r, f, (f > 0 ? r / f : 0)
                printf "NOR %5d bytes: delivery ceiling %.1f KiB/s, ratio to the floor %.2f; engine at %.2f of the ceiling\n", size, c, (f > 0 ? c / f : 0), (c > 0 ? e / c : 0)
            }
        }'
else
    # A server on the near side too: it keeps the near engine up between the two directions
    # and answers the far side's commands in the second one.
    nearid=two-engines-$$.near.id
    rm -f "$nearid" "$bin/two-engines-$$.ready"
    WINEPREFIX=$near "$run" ./tovpath.exe sink Desk "$nearid" 300 &
    pids+=($!)
    for _ in $(seq 1 150); do [ -s "$nearid" ] && break; sleep 0.2; done
    [ -s "$nearid" ] || { echo "two engines: the near server did not register" >&2; exit 1; }
    WINEPREFIX=$near "$run" ./tovpath.exe far TCP 127.0.0.1 "$port" "$id" || status=$?
    # The other way round: an application of the near engine listens (LISTEN, then UNLISTEN
    # once the far side has hung up), and the far engine's application calls it.
    if [ "$status" -eq 0 ]; then
        echo "two engines: the far side calls a peer that a near application listens on"
        back=$((port + 1))
        WINEPREFIX=$near "$run" ./tovpath.exe listen TCP 127.0.0.1 "$back" "two-engines-$$.ready" &
        listener=$!
        pids+=($listener)
        for _ in $(seq 1 150); do [ -e "two-engines-$$.ready" ] && break; sleep 0.2; done
        WINEPREFIX=$far "$run" ./tovpath.exe far TCP 127.0.0.1 "$back" "$(tr -d '\r\n' < "$nearid")" || status=$?
        wait "$listener" || status=$?
    fi
fi
[ "$status" -eq 0 ] || { echo "two engines: failed ($status)" >&2; exit 1; }
echo "two engines: done"
