#!/usr/bin/env python3
"""Writes assets/scene.json, the default scene, from a few design numbers.

Each road is a helix around the vertical axis through (0, y, 3.5). With n road
points spaced 2*pi/(n-3) apart and a drop of h per point, the route-to-add shape
(road points 1 .. n-1, lowered by h*(n-3) at each expansion) continues the helix
exactly, so every bought loop lies one loop below the last. The tube starts just
past the road's end, runs in to the axis, rises up the axis and comes back out
above the start of the road.
"""
import json
import math
import pathlib

AXIS_Z = 3.5
POINTS = 15           # fresh road: a little over one loop
DROP = 0.25           # height lost per road point
LOOP_DROP = DROP * (POINTS - 3)


def helix(radius, k, extra_angle=0.0, extra_drop=0.0, r=None):
    step = 2.0 * math.pi / (POINTS - 3)
    a = k * step + extra_angle
    rr = radius if r is None else r
    return [rr * math.cos(a), -DROP * k - extra_drop, AXIS_Z + rr * math.sin(a)]


def vec(p):
    return {"x": round(p[0], 4) + 0.0, "y": round(p[1], 4) + 0.0, "z": round(p[2], 4) + 0.0}


def make_map(skin, radius, max_expends):
    step = 2.0 * math.pi / (POINTS - 3)
    road = [helix(radius, k) for k in range(POINTS)]
    end = POINTS - 1
    t0 = helix(radius, end, step * 0.4, DROP * 0.4)
    t1 = helix(radius, end, step * 0.8, DROP * 1.0, r=radius * 0.55)
    bottom = t1[1]
    tube = [
        t0,
        t1,
        [0.0, bottom, AXIS_Z],
        [0.0, bottom + 1.0, AXIS_Z],
        [0.0, 1.4, AXIS_Z],
        [radius * 0.35, 1.7, AXIS_Z - 1.0],
        [radius * 0.8, 1.0, AXIS_Z - 1.3],
        [radius, 0.3, AXIS_Z - 0.8],
    ]
    start = road[0]
    return {
        "roadModel": {"themeSkin": skin, "MaxExpends": max_expends, "MaxPinPerRoute": 6,
                      "MaxBallPerRoute": 10, "pinDistance": 2.5, "pinStartDis": 2.0},
        "roadPoints": [vec(p) for p in road],
        "tubePoints": [vec(p) for p in tube],
        "tubeNormals": [vec([0.0, 1.0, 0.0]) for _ in tube],
        "routeToAdd": [],
        "startId": 1,
        "queueMarkers": [vec([start[0], 1.2, start[2]]), vec([start[0], 0.7, start[2]]),
                         vec([start[0], 6.0, start[2]])],
        "queueProbe": vec(start),
        "startTrigger": vec(helix(radius, 0, step * 0.5)),
        "mergeViewPoint": vec([0.0, 3.0, AXIS_Z]),
        "rotateSpeed": 8.0,
        "camViewSize": LOOP_DROP * 0.5,
        "camOffset": vec([0.0, -LOOP_DROP * 0.5, 0.0]),
        "camRotOffset": vec([0.0, 0.0, 0.0]),
        "DropSpeed": 3.0,
        "roadPointHeightDrop": DROP,
        "tubeHeightDrop": -LOOP_DROP,
    }


scene = {
    "saveName": "playerdata.json",
    "defaultSpeedGlobal": 4.0,
    "speedTap": 3.0,
    "speedOffer": 2.0,
    "debugAdsMode": False,
    "camera": {"position": vec([0.0, 6.0, AXIS_Z - 20.0]), "eulerAngles": vec([15.0, 0.0, 0.0]),
               "orthographicSize": 10.0},
    "ball": {"speed": 4.0, "angle": 6.0, "isForceRotate": True, "radius": 0.35},
    "skyMapColors": [
        {"r": 0.55, "g": 0.78, "b": 0.95, "a": 1.0},
        {"r": 0.62, "g": 0.90, "b": 0.62, "a": 1.0},
        {"r": 0.98, "g": 0.74, "b": 0.55, "a": 1.0},
    ],
    "maps": [make_map(0, 4.0, 5), make_map(1, 4.4, 7), make_map(2, 4.8, 9)],
}

out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "scene.json"
out.write_text(json.dumps(scene, indent=1) + "\n")
print("wrote", out)
