# Sourced by the scripts that start the player on an X server of their own (scripts/run,
# scripts/screenshots); needs Xvfb and xauth.
#   start_xvfb <width>x<height>  starts Xvfb on a free display, open only to the holders of
#       its cookie, and exports DISPLAY and XAUTHORITY for it; sets xvfb_pid
#   stop_xvfb                    ends it and removes its authority file

start_xvfb() {
    local screen=$1 ready
    XAUTHORITY=$(mktemp "${TMPDIR:-/tmp}/tavrel-xauth.XXXXXX")
    ready=$XAUTHORITY.display
    # One entry for any display (address family and display number left open), so that the
    # file is complete before the server has picked its display: the server admits the
    # cookies in it, and clients take the entry whatever display they reach.
    echo "ffff 0000  0000  0012 $(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n') 0010 $(mcookie)" |
        xauth -q -f "$XAUTHORITY" nmerge -
    # -noreset: a server that starts over when its last client goes refuses the next one for
    # a moment. In a session of its own, so that a Ctrl-C meant for the player does not end
    # the server under it: stop_xvfb does, after the player.
    setsid Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset -auth "$XAUTHORITY" \
        3>"$ready" 2>"$XAUTHORITY.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$ready" ] && break
        sleep 0.1
    done
    if [ ! -s "$ready" ]; then
        cat "$XAUTHORITY.log" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    DISPLAY=:$(cat "$ready")
    rm -f "$ready" "$XAUTHORITY.log"
    export DISPLAY XAUTHORITY
}

stop_xvfb() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
    rm -f "$XAUTHORITY" "$XAUTHORITY.display" "$XAUTHORITY.log"
}
