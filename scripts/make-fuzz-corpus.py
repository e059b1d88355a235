#!/usr/bin/env python3
"""Writes the large seeds of the fuzz corpus (fuzz/corpus/*/large-*.json).

Each loader reads its file with a size cap: the preferences 64 KiB, the scene file
1 MiB, the save what the scene allows (256 KiB for the shipped scene). These seeds lie
just under and just over each cap, with every count at the scene's limit, so the
fuzzer starts next to the limits instead of having to grow inputs there. It writes the
small seeds of the preferences too; scripts/run-fuzz.sh adds the shipped scene to the
scene seeds.
"""
import copy
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
PREFS_CAP = 64 << 10
SCENE_CAP = 1 << 20
SAVE_CAP = 256 << 10


def compact(value):
    return json.dumps(value, separators=(",", ":"))


def padded(record, size):
    """record as compact JSON, padded with an unknown member to exactly size bytes."""
    record = dict(record)
    record["padding"] = ""
    room = size - len(compact(record))
    assert room >= 0, (size, len(compact(record)))
    record["padding"] = "x" * room
    text = compact(record)
    assert len(text) == size
    return text


def vec(x, y, z):
    return {"x": round(x, 4), "y": round(y, 4), "z": round(z, 4)}


def helix(count, drop):
    return [vec(3.0 * math.cos(k * 0.5), -drop * k, 3.5 + 3.0 * math.sin(k * 0.5)) for k in range(count)]


def write(folder, name, text):
    path = CORPUS / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


def prefs():
    values = {"Money": 120, "savedata": 1, "firstopen": 1}
    keys = {**values, **{f"key{i}": i for i in range(6000)}}
    text = compact(keys)
    while len(text) > PREFS_CAP - 16:
        keys.popitem()
        text = compact(keys)
    write("prefs", "large-under-cap.json", text)
    write("prefs", "large-over-cap.json", padded(values, PREFS_CAP + 1))


def scene():
    base = json.loads((ROOT / "assets" / "scene.json").read_text())
    full = copy.deepcopy(base)
    maps = []
    for i in range(8):
        m = copy.deepcopy(base["maps"][i % len(base["maps"])])
        m["roadPoints"] = helix(128, 0.25)
        m["routeToAdd"] = helix(128, 0.25)[1:]
        m["tubePoints"] = [vec(0.0, 2.0 + k, 3.5) for k in range(32)]
        m["tubeNormals"] = [vec(0.0, 1.0, 0.0) for _ in range(32)]
        m["queueMarkers"] = [vec(0.0, 4.0 + k * 0.5, 0.0) for k in range(32)]
        m["roadModel"]["MaxExpends"] = 9
        m["roadModel"]["MaxPinPerRoute"] = 100
        m["roadModel"]["MaxBallPerRoute"] = 100
        maps.append(m)
    full["maps"] = maps
    full["skyMapColors"] = [base["skyMapColors"][0]] * 8
    full["specialBall"]["mapColors"] = [base["specialBall"]["mapColors"][0]] * 8
    full["ballLooks"] = [base["ballLooks"][i % len(base["ballLooks"])] for i in range(64)]
    full["sounds"] = [base["sounds"][i % len(base["sounds"])] for i in range(32)]
    write("scene", "large-under-cap.json", padded(full, SCENE_CAP - 64))


def save():
    base = json.loads((CORPUS / "save" / "game-first-start.json").read_text())
    full = copy.deepcopy(base)
    road = full["roadsUnlock"][0]
    # Map 0 of the shipped scene grown to its limits: five loops of twelve points, six
    # pins and ten balls a loop.
    road["expendTimes"] = 5
    road["numOfPin"] = 36
    road["balls"] = [{"Map": 0, "BType": k % 8, "Income": 5 ** (k % 8)} for k in range(60)]
    road["roadModelPoints"] = helix(75, 0.25)
    road["roadRoutePoints"] = helix(75, 0.25) + road["roadTubePoints"]
    full["numMapUnlock"] = 3
    full["roadsUnlock"] = [road, copy.deepcopy(road), copy.deepcopy(road)]
    write("save", "large-under-cap.json", padded(full, SAVE_CAP - 64))
    write("save", "large-over-cap.json", padded(full, SAVE_CAP + 1))


def main():
    write("prefs", "start.json", '{"Money":120,"firstopen":1,"savedata":1}')
    write("prefs", "odd-values.json", '{"Money":2147483647,"big":1e40,"half":0.5,"name":"x","list":[1]}')
    write("prefs", "broken.json", '{"Money":')
    prefs()
    scene()
    save()


if __name__ == "__main__":
    main()
