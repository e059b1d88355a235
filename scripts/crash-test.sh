#!/usr/bin/env bash
# Kills autoplayed runs of the game at random moments and checks that no progress is lost.
#
#   scripts/crash-test.sh [ROUNDS]      (default 200)
#
# Every round starts `pinspiral --headless --autoplay greedy` on one data folder that
# persists across the rounds, kills it with SIGKILL after a random 20 to 500 ms and then
# checks the folder. Each round plays one calendar day later (--today), so every start
# counts a retention day and rewrites the save at once, and the kills also land on the
# saves of a start, not only on the purchases (a game that has bought everything saves
# nothing more). The first round is played to its end (400 s of play) so that the day
# counting has begun. After each round:
#   - playerdata.json and prefs.json, and each one's .bak, parse wherever they exist, and
#     the save (or, when a kill fell between the two renames of a write, its backup) is
#     there once the first run has written it;
#   - no file was moved aside as unreadable (no *.corrupt-* name, no message saying so),
#     and each backup is a file of its own, not a second name of the file it backs up;
#   - no road's counter (balls bought, pins, loops, merges, ball level), not the number
#     of unlocked maps and not the retention days are lower than after the round before. A headless run saves every
#     change at once, so even "the last second of play" may not be lost from the disk.
# Prints one summary line; exits 1 on any loss, 2 when it cannot run.
#
# PINSPIRAL_BINARY picks the program (default: build/pinspiral of this checkout). The
# runs write only into a fresh temporary folder, which is removed at the end.
set -euo pipefail

rounds="${1:-200}"
if ! [[ "$rounds" =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ]; then
  echo "usage: scripts/crash-test.sh [ROUNDS]" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${PINSPIRAL_BINARY:-$root/build/pinspiral}"
if [ ! -x "$binary" ]; then
  echo "crash-test: no program at $binary (build it first, or set PINSPIRAL_BINARY)" >&2
  exit 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/pinspiral-crash.XXXXXX")"
trap 'rm -rf "$work"' EXIT

python3 - "$binary" "$work" "$rounds" <<'PY'
import datetime, json, os, random, signal, subprocess, sys, time

binary, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = os.path.join(work, "data")
log_path = os.path.join(work, "stderr.log")
rng = random.Random(int(os.environ.get("CRASH_TEST_SEED", "20261225")))
COUNTERS = ("addBallTimes", "addPinTimes", "expendTimes", "mergeBallTimes", "ballLevelUnlock")
losses = []
stats = {"only_backup": 0, "tmp_left": 0, "no_save_yet": 0, "progressed": 0, "rewritten": 0}
last_bytes = None


def parse(path):
    with open(path, "rb") as f:
        return json.loads(f.read().decode("utf-8"))


def check_files(round_no):
    """Both files and their backups parse; gives the save the next start will read."""
    save = None
    for name in ("playerdata.json", "prefs.json"):
        for suffix in ("", ".bak"):
            path = os.path.join(data, name + suffix)
            if not os.path.exists(path):
                continue
            try:
                parsed = parse(path)
            except Exception as error:  # noqa: BLE001 - any failure to read is a loss
                losses.append(f"round {round_no}: {name + suffix} does not parse ({error})")
                continue
            if name == "playerdata.json" and save is None:
                save = parsed
                if suffix == ".bak":
                    stats["only_backup"] += 1
    for name in ("playerdata.json", "prefs.json"):
        main, bak = os.path.join(data, name), os.path.join(data, name + ".bak")
        if os.path.exists(main) and os.path.exists(bak) and os.path.samefile(main, bak):
            losses.append(f"round {round_no}: {name}.bak is not a file of its own but {name} itself")
    names = os.listdir(data) if os.path.isdir(data) else []
    for name in names:
        if ".corrupt-" in name or name.startswith("startover-"):
            losses.append(f"round {round_no}: {name} was moved aside")
        if name.endswith(".tmp"):
            stats["tmp_left"] += 1
    return save


def progress(save):
    """(maps unlocked, per road counters) of a save."""
    roads = save.get("roadsUnlock") or []
    return (save.get("numMapUnlock", 0), [tuple(int(r.get(k, 0)) for k in COUNTERS) for r in roads],
            save.get("retentionDay", 0))


def went_back(before, after):
    maps_before, roads_before, days_before = before
    maps_after, roads_after, days_after = after
    problems = []
    if days_after < days_before:
        problems.append(f"retention days {days_before} -> {days_after}")
    if maps_after < maps_before:
        problems.append(f"maps unlocked {maps_before} -> {maps_after}")
    for i, old in enumerate(roads_before[:maps_before]):
        new = roads_after[i] if i < len(roads_after) else None
        if new is None:
            problems.append(f"road {i} is gone")
            continue
        for key, a, b in zip(COUNTERS, old, new):
            if b < a:
                problems.append(f"road {i} {key} {a} -> {b}")
    return problems


last = None
done = 0
started = time.monotonic()
with open(log_path, "wb") as log:
    for round_no in range(1, rounds + 1):
        done = round_no
        log.write(f"--- round {round_no}\n".encode())
        log.flush()
        today = (datetime.date(2027, 1, 1) + datetime.timedelta(days=round_no)).isoformat()
        child = subprocess.Popen(
            [binary, "--headless", "--autoplay", "greedy", "--seconds", "400" if round_no == 1 else "1000000",
             "--data-dir", data, "--today", today, "--seed", str(rng.randrange(1, 1 << 32))],
            stdout=subprocess.DEVNULL, stderr=log)
        if round_no == 1:
            child.wait()
        else:
            time.sleep(rng.uniform(0.02, 0.5))
            child.send_signal(signal.SIGKILL)
            child.wait()
        save = check_files(round_no)
        for candidate in ("playerdata.json", "playerdata.json.bak"):
            path = os.path.join(data, candidate)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    content = f.read()
                if content != last_bytes:
                    stats["rewritten"] += 1
                last_bytes = content
                break
        if save is None:
            if last is not None:
                losses.append(f"round {round_no}: the save and its backup are gone")
            stats["no_save_yet"] += 1
            continue
        now = progress(save)
        if last is not None:
            problems = went_back(last, now)
            losses.extend(f"round {round_no}: {p}" for p in problems)
            if now != last:
                stats["progressed"] += 1
        last = now
        if len(losses) > 20:
            break

with open(log_path, "rb") as f:
    for line in f.read().decode("utf-8", "replace").splitlines():
        if "moved it aside" in line or "unusable" in line or "starting the roads afresh" in line:
            losses.append("the game said: " + line)

seconds = time.monotonic() - started
maps, roads, days = last if last else (0, [], 0)
totals = [sum(r[i] for r in roads) for i in range(len(COUNTERS))] if roads else [0] * len(COUNTERS)
print(f"crash-test: {done} rounds in {seconds:.0f} s, {len(losses)} losses; "
      f"{stats['rewritten']} rounds rewrote the save, {stats['progressed']} saved more progress, {stats['only_backup']} kills left only the backup, "
      f"{stats['tmp_left']} temporaries left for the next start; at the end {maps} maps unlocked, "
      f"{days} retention days, "
      f"balls bought {totals[0]}, pins {totals[1]}, loops {totals[2]}, merges {totals[3]}")
for loss in losses[:20]:
    print("  " + loss)
sys.exit(1 if losses else 0)
PY
