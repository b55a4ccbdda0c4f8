#!/usr/bin/env bash
# Prints bench/RESULTS.md: every benchmark, measured in turn. Usage: bench/measure.sh <bin folder>
set -euo pipefail
bin=$1
capacity_seconds=30
junk_seconds=20
idle_seconds=120
page_runs=10
reconnections=10
key_presses=200
switchovers=9

cat <<HEADER
# Benchmark results

Measured on $(date -u +%Y-%m-%d) by \`bench/run.sh\` (Release build, under Xvfb), on a machine
with $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),
$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)), $(uname -sr). Figures from a
shared machine are noisy; every comparison measures both sides in turn in one run. Each table
says which way is better and what the target is.

## 1. Discovery latency

From \`sendto\` on 127.0.0.1 to the session's row existing in the panel, for fresh sessions sent
2 to 12 ms apart to the client's own main component (\`bench_discovery latency 1000\`). Lower is
better; target: p99 under 5 ms.

| sessions sent | rows seen | p50 ms | p99 ms | max ms |
|---|---|---|---|---|
$("$bin/bench_discovery" latency 1000 | grep '^|')

## 2. Capacity

K sessions, each announced once a second by the simulator (spread over the second), for
${capacity_seconds} s (\`bench_discovery capacity K ${capacity_seconds} <loop>\`). Every session announces all the time:
"never listed" counts the ones that never got a row, "vanished" the rows that went again (read
as the announcing stops, before any row could expire). CPU is the whole client process. The
client as built against the loop as first designed (one block per turn, then a 100 ms sleep);
the search for the first loop stops at its first loss. More listed and fewer lost are better;
target: K >= 1000 with nothing lost.

| loop | K | seconds | most listed | never listed | vanished | CPU s |
|---|---|---|---|---|---|---|
HEADER

for k in 250 500 1000 2000; do
    row=$("$bin/bench_discovery" capacity "$k" "$capacity_seconds" as-built | grep '^|')
    echo "$row"
done
for k in 5 10 20 40 80; do
    row=$("$bin/bench_discovery" capacity "$k" "$capacity_seconds" one-block-per-turn | grep '^|')
    echo "$row"
    lost=$(echo "$row" | awk -F'|' '{ gsub(/ /, "", $6); gsub(/ /, "", $7); print $6 + $7 }')
    [ "$lost" -gt 0 ] && break
done

cat <<SECTION

## 3. Junk flood

Five real sessions at 1 Hz plus junk datagrams of every length from 0 to 2000 bytes, for
${junk_seconds} s (\`bench_discovery junk 20000 ${junk_seconds} <loop>\`). Fewer lost is better; target: no
session lost. CPU is the whole client process over the run.

| loop | junk per second | seconds | most listed | never listed | vanished | CPU s |
|---|---|---|---|---|---|---|
$("$bin/bench_discovery" junk 20000 "$junk_seconds" as-built | grep '^|')
$("$bin/bench_discovery" junk 20000 "$junk_seconds" one-block-per-turn | grep '^|')

## 3b. A flood of made-up sessions

Five real sessions are listed; then another program sends well-formed announcements, each of a
new random session, for ${junk_seconds} s (\`bench_discovery made-up 5000 ${junk_seconds} <loop>\`). The list keeps at
most 2500 sessions. The message delay is how long a call posted to the message thread waits
there, sampled every 50 ms: how long a click would wait. More listed, shorter delays and less
memory are better; targets: the real sessions stay listed, clicks answered within 1 s during and
after the flood, memory within 30 MB of before.

| loop | announcements per second | seconds | real sessions listed | message delay p99 ms (flood) | max ms (flood) | max ms (after) | memory growth MB | CPU s |
|---|---|---|---|---|---|---|---|---|
$("$bin/bench_discovery" made-up 5000 "$junk_seconds" as-built | grep '^|')
$("$bin/bench_discovery" made-up 5000 "$junk_seconds" one-block-per-turn | grep '^|')

## 4. Time to the session's page, and memory

From process start, with a stored page address, to the page's HTTP request at the simulator;
and the peak memory of the whole process tree (the client's web child and WebKit's processes, or
all of Chromium's), sampled every 50 ms until 3 s after the page reported that it loaded. Reading a
tree's memory that often takes a good part of one core while the program starts, so the time is
measured in runs where nothing is sampled, and the memory in runs of their own.
Chromium is Debian's, started as \`chromium --app=URL\` with a fresh profile and the flags that keep
it off the network, under the same display. The two take turns, ${page_runs} runs each of both kinds;
medians (\`bench_client page ${page_runs}\`).

$("$bin/bench_client" page "$page_runs")

What the changes made saved, each measured once while it was made (the PSS of each process from
/proc/PID/smaps, a page shown, on this machine; not re-measured by this script): the client no
longer loads WebKit and GTK only to check that they exist, 29 MB to 13 MB; WebKit's DMA-BUF
renderer and GTK's GL off in the web child, 81 MB to 75 MB; WebKit's document-viewer cache model,
nothing measurable for this page. The web child as a program of its own without the framework
saved little at the peak (73 MB with the framework, 72 MB without): what it holds is GTK and
WebKit's UI side. The web child without a graphics driver: 72 MB to 48 MB, the tree about 17 MB
less (WebKit 2.50 opened EGL there even with hardware acceleration off, and Mesa's software driver
brought libLLVM, about 20 MB; the web process's share of the pages that the two held in common
now counts in the web process alone). Where the rest goes: WebKit's web process holds the
driver and its libLLVM (about 20 MB) and does not start without them; libwebkit2gtk's relocated
data takes about 35 MB in the web process, 13 MB in the web child and 10 MB in the network
process; flite's speech voices, which WebKit links, about 6 MB in each of WebKit's processes.
The 0.5 target would need about 30 MB less, more than WebKit leaves to its host: it is not met.

Where the time to the page went before the web child started with the client (one start,
timestamps in the client and in its web child, about 320 ms in all): from the client's start to
its web child's, about 45 ms (the framework asks gsettings for the desktop's theme where the
display publishes none); from the child's start to its main function, about 60 ms, nearly all of
it the dynamic loader binding WebKit's symbols (Debian links WebKit for immediate binding); GTK's
and WebKit's setup in the child, about 40 ms; WebKit's network and web processes, each with the
same loader cost, about 150 ms to the first load; the page's request followed about 10 ms later.
The web child now starts first thing in the client's main function, and its start runs beside
the client's own: the first step and most of the second are gone from the way to the page.
Timestamps of six starts since (quiet machine, medians): the child's main function about 55 ms
after the client's, its blank first load given to WebKit at about 115 ms, the session's load at
about 250 ms, once the blank load has ended. What remains is WebKit's own start: its web process
takes about 140 ms from its launch to the end of the blank load, about 40 ms of it loading Mesa's
software driver and its libLLVM (the process does not start without a driver), most of the rest
the loader binding WebKit's symbols, as in the child. Giving WebKit the blank load before the
child makes its window (about 10 ms earlier) made no difference that three alternating runs of
four could see (medians 248 and 250 ms), and was not kept. Nor did launching WebKit's web process
about 25 ms earlier still, with the view's first blank load given before the cookie store and the
window were set up (two alternating runs of six each: medians 233 and 208 ms before, 203 and
219 ms with it). The start is short of processors, not of order: sampled on both cores from the
client's start to the page's request (one start, 248 ms), the cores were busy 84% of the time;
WebKit's web process took about 110 ms of it, the web child 95 ms, the client 85 ms (31 ms of
those the framework's FreeType scan of every font file on the machine, which it makes at its first
text, to find its default typeface) and WebKit's network process 64 ms.

## 5. Idle cost

CPU time of the whole process tree over ${idle_seconds} s while nothing happens, from 5 s after the panel or
the page is up, as CPU seconds a minute, beside Chromium showing the same page
(\`bench_client idle ${idle_seconds}\`); the page's two sides take turns twice, and the table gives the means, as a
resting Chromium varies from one run to the next (0.068 and 0.091 in two runs on the same day). The panel must still repaint at once (the client's tests check a hover
and a click on a window that has rested). The figures are every thread's own time (schedstat, to
the nanosecond), summed over the tree: a thread that ends within the window is not counted, on
either side. /proc's tick counts (1/100 s a process) are shown beside them. The window is two
minutes because WebKit's web process measures its own memory every two minutes in the client
(the web child asks for that interval; WebKit's default is 30 s): each measurement reads the whole
of /proc/self/smaps, some thirty thousand lines and several milliseconds, and was most of what the
web process spent on a resting page. One run of the threads' own times before that change, a page
shown, in CPU seconds a minute: WebKit's web process 0.023, the client 0.032 (its message thread
0.010, the framework's timer thread 0.010, the serverProbe 0.007, the announcements' listener
0.005), the web child 0.009 (0.007 of it WebKit's memory-pressure monitor, kept, so that WebKit
can give memory back when the machine runs short), WebKit's network process nothing measurable;
0.065 in all, beside 0.075 for Chromium in the same run. One run after it: the web process 0.004.
What remains is mostly the client's own specified work (an announcement heard every second, the
list's 1-Hz expiry, which runs whether the list is shown or not), the server probe every 2 s, and
the framework's focus check every 1.7 s; each wakes two of the client's threads.

$("$bin/bench_client" idle "$idle_seconds")

## 6. Reconnecting to a server that restarts

The shown page's server (its page server and its announcements) stops until the client says
that it stopped answering, then comes back at a random moment of the client's 2-second checks;
from the moment it listens again to the page's report that it loaded again, ${reconnections} times
(\`bench_client reconnect ${reconnections}\`).

$("$bin/bench_client" reconnect "$reconnections")

## 6b. Switching to a backup

A session (Main Stage, 127.0.0.2) whose backup (Stage B, 127.0.0.3) the client switches to by
itself with a delay of 0: from the main's page server stopping, at a random moment of the client's
checks, to the backup's page reporting that it loaded, a fresh client each time, ${switchovers} times
(\`bench_client switchover ${switchovers}\`).

$("$bin/bench_client" switchover "$switchovers")

## 7. Keys and WebSocket on a rich page

The rich test page (\`tests/pages/web-application\`) with its WebSocket to the simulator, in the
client and in Chromium (\`chromium --app=URL\`), taking turns in one run, ${key_presses} presses each
(\`bench_client keys ${key_presses}\`). A key is pressed in the X server (XTest) into the focused
window; measured up to the page's WebSocket message for it arriving at the server (both clocks are
this machine's). Then the WebSocket round trip that the page itself measures (performance.now()
around an echo). Lower is better; target: both ratios at most 1.0.

$("$bin/bench_client" keys "$key_presses")

## 8. Decoder throughput

Google Benchmark, \`bench_decoder\`: one 170-byte block per iteration. Higher is better; no target.

\`\`\`
$("$bin/bench_decoder" --benchmark_min_time=1 2>/dev/null | grep -E '^(decode|Benchmark|-)')
\`\`\`
SECTION
