#!/usr/bin/env bash
# The main job: the engine on its default settings under Wine.
#
# Starts tov3.exe in the build's prefix, shows with tovprobe that its window exists and
# answers, then lets two applications (tovclient) exchange a SYN and its reply through it,
# opens a path over the loopback line (tovpath), and lets a host of the communication
# start-up library (jobraskhost) switch its line on and off through the engine with a
# backup and a restore between; when they have left, the engine ends by itself. Then a host of
# the image viewer module (viewhost) shows one picture in a viewer window and closes it.
# Should anything fail, the process started here is ended by its own process id.
# Usage: main-job.sh BUILD_DIR (the cross build).
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
run=$top/cmake/wine-run.sh
export TOV_BUILD_DIR=$build
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}

cd "$bin"
if "$run" ./tovprobe.exe gone 0 >/dev/null; then :; else
    echo "main job: an engine is already running in $WINEPREFIX; not starting another" >&2
    exit 1
fi

echo "main job: starting tov3.exe (default settings, prefix $WINEPREFIX)"
"$run" ./tov3.exe &
engine=$!
listener=
stop_engine() {
    # The listening application of the last step, should the job end before it did.
    if [ -n "$listener" ] && kill -0 "$listener" 2>/dev/null; then
        kill "$listener" 2>/dev/null || true
        wait "$listener" 2>/dev/null || true
    fi
    if kill -0 "$engine" 2>/dev/null; then
        echo "main job: ending the engine process $engine"
        kill "$engine" 2>/dev/null || true
        wait "$engine" 2>/dev/null || true
    fi
}
trap stop_engine EXIT

status=0
"$run" ./tovprobe.exe find 30 || status=$?
if [ "$status" -ne 0 ]; then
    echo "main job: the engine did not come up (tovprobe $status)" >&2
    exit 1
fi

# Two applications: one registers the server name "Sched" and answers one request, the
# other sends it a SYN and gets the reply. Then a third opens a path over the loopback line
# (both ends in this engine) and sends a SYN and an ASY across it to the same server. Every
# packet is printed as it goes. When all have left, the engine closes itself.
idfile=main-job-server.id
rm -f "$idfile"
"$run" ./tovclient.exe serve Sched "$idfile" 3 &
server=$!
for _ in $(seq 1 150); do
    [ -s "$idfile" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.2
done
if [ ! -s "$idfile" ]; then
    echo "main job: the server application did not register" >&2
    exit 1
fi
id=$(tr -d '\r\n' < "$idfile")
echo "main job: server Sched has the identifier D_$id"
# An application that listens on a peer of the loopback line until the relay of the
# communication start-up library (last step) has called it and hung up; started now, so
# that the engine always has an application until then.
readyfile=main-job-listen.ready
rm -f "$readyfile"
"$run" ./tovpath.exe listen LOOP loop jobrask "$readyfile" &
listener=$!
for _ in $(seq 1 150); do
    [ -e "$readyfile" ] && break
    kill -0 "$listener" 2>/dev/null || break
    sleep 0.2
done
if [ ! -e "$readyfile" ]; then
    echo "main job: the listening application did not start" >&2
    exit 1
fi
"$run" ./tovclient.exe call "$id" "hello from the second application" || status=$?
if [ "$status" -eq 0 ]; then
    echo "main job: a path over the loopback line, and a SYN and an ASY across it"
    "$run" ./tovpath.exe loop "$id" || status=$?
fi
wait "$server" || status=$?
rm -f "$idfile"
if [ "$status" -ne 0 ]; then
    echo "main job: the applications failed (status $status)" >&2
    exit 1
fi

# The host of the communication start-up library: its relay brings the line up through the
# engine to the listener's peer, backs up and restores a database, and takes the line down;
# the listener sees the call and the hang-up, then leaves.
echo "main job: the relay of the communication start-up library over the loopback line"
"$run" ./jobraskhost.exe jobrask || status=$?
wait "$listener" || status=$?
rm -f "$readyfile"
if [ "$status" -ne 0 ]; then
    echo "main job: the relay's line failed (status $status)" >&2
    exit 1
fi

# The engine closes itself once the last application has gone (a few ticks of its timer).
code=
for _ in $(seq 1 100); do
    if ! kill -0 "$engine" 2>/dev/null; then
        wait "$engine" && code=0 || code=$?
        break
    fi
    sleep 0.2
done
if [ -n "$code" ]; then
    echo "main job: the engine closed itself after the last application left (exit code $code)"
else
    echo "main job: the engine did not close itself" >&2
    exit 1
fi
trap - EXIT
"$run" ./tovprobe.exe gone 10

# The image viewer: viewhost loads viewer.dll, opens one picture in a viewer window (the
# viewer control hands the window its path), drives it from its own loop and closes it.
picture=main-job-picture.jpg
convert -size 320x200 gradient:'#2050e0-#f0c020' "$bin/$picture"
echo "main job: the image viewer on a 320 x 200 picture"
status=0
"$run" ./viewhost.exe --close-after 1000 "$picture" || status=$?
rm -f "$bin/$picture"
if [ "$status" -ne 0 ]; then
    echo "main job: no viewer window came up (viewhost $status)" >&2
    exit 1
fi
echo "main job: done"
