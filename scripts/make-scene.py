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
CAMERA_PITCH = 15.0   # degrees the camera looks down
CAMERA_SHIFT = 1.1    # the camera sits this far right of the road's axis


def helix(radius, k, extra_angle=0.0, extra_drop=0.0, r=None):
    step = 2.0 * math.pi / (POINTS - 3)
    a = k * step + extra_angle
    rr = radius if r is None else r
    return [rr * math.cos(a), -DROP * k - extra_drop, AXIS_Z + rr * math.sin(a)]


def vec(p):
    return {"x": round(p[0], 4) + 0.0, "y": round(p[1], 4) + 0.0, "z": round(p[2], 4) + 0.0}


def make_map(skin, radius, max_expends, view_step):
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
        # Each loop widens the view by view_step and lowers it just enough that the top
        # of the road (where new balls appear) keeps its place under the money bar.
        "camViewSize": view_step,
        "camOffset": vec([0.0, -view_step / math.cos(math.radians(CAMERA_PITCH)), 0.0]),
        "camRotOffset": vec([0.0, 0.0, 0.0]),
        "DropSpeed": 3.0,
        "roadPointHeightDrop": DROP,
        "tubeHeightDrop": -LOOP_DROP,
    }


def colour(hex_rgb, alpha=1.0):
    value = int(hex_rgb, 16)
    return {"r": round(((value >> 16) & 255) / 255.0, 4), "g": round(((value >> 8) & 255) / 255.0, 4),
            "b": round((value & 255) / 255.0, 4), "a": alpha}


def brighter(hex_rgb):
    value = int(hex_rgb, 16)
    channels = [((value >> shift) & 255) for shift in (16, 8, 0)]
    lifted = [min(255, int(c + (255 - c) * 0.45)) for c in channels]
    return "%02x%02x%02x" % tuple(lifted)


# Eight levels per map, each with its own silhouette (shape 0..7) and a colour that
# stands apart from its neighbours; slime looks are a little see-through.
PALETTES = [
    # plain: chalk, sky, leaf, sun, tangerine, crimson, violet, midnight
    ["f2f2f2", "3aa0ff", "3ccf4e", "ffd23a", "ff8a1f", "e8283c", "9b4dff", "1e2a5a"],
    # slime: lime, aqua, bubblegum, grape, honey, teal, magenta, moss
    ["9cff3a", "36e0d0", "ff7ad9", "8a4cff", "ffb52e", "139e8e", "e93cff", "4f7d1f"],
    # fruit: orange, lemon, apple, lime, grape, peach, blueberry, watermelon
    ["ff8c1a", "ffe33a", "e8322e", "7fd63a", "7a3cb5", "ffb08a", "3b4fd1", "2fae5a"],
]


def ball_looks():
    looks = []
    for m, palette in enumerate(PALETTES):
        for level, rgb in enumerate(palette):
            alpha = 0.85 if m == 1 else 1.0
            looks.append({"shape": level, "color": colour(rgb, alpha), "trail": colour(brighter(rgb))})
    return looks


def sound(name, wave, start, end, duration, decay, volume, ratio=0.0, delay=0.0, attack=0.005):
    return {"name": name, "wave": wave, "startHz": start, "endHz": end, "duration": duration, "attack": attack,
            "decay": decay, "volume": volume, "secondToneRatio": ratio, "secondToneDelay": delay}


SOUNDS = [
    sound("BUTTON", 1, 880.0, 880.0, 0.06, 40.0, 0.25),
    sound("AddRoute", 3, 196.0, 392.0, 0.4, 5.0, 0.35, 1.5, 0.12),
    sound("AddBall", 0, 523.0, 784.0, 0.16, 12.0, 0.5),
    sound("Merge", 2, 330.0, 660.0, 0.32, 6.0, 0.5, 1.25, 0.1),
    sound("MergeFx", 0, 660.0, 1320.0, 0.5, 4.0, 0.5, 1.5, 0.12),
    sound("PinTouch", 0, 1318.0, 1245.0, 0.09, 30.0, 0.35),
    sound("Income", 0, 988.0, 988.0, 0.2, 10.0, 0.4, 1.335, 0.07),
]

scene = {
    "saveName": "playerdata.json",
    "defaultSpeedGlobal": 4.0,
    "speedTap": 3.0,
    "speedOffer": 2.0,
    "debugAdsMode": False,
    "OfferLastTimes": 30.0,
    "OfferCoolDown": 60.0,
    # The road stands left of the screen's middle, clear of the column of offers at the
    # right edge, and a little high, clear of the catalogue at the bottom.
    "camera": {"position": vec([CAMERA_SHIFT, 4.6, AXIS_Z - 20.0]), "eulerAngles": vec([CAMERA_PITCH, 0.0, 0.0]),
               "orthographicSize": 11.2},
    "ball": {"speed": 4.0, "angle": 6.0, "isForceRotate": True, "radius": 0.35},
    "pin": {"sideOffset": 0.5, "triggerRadius": 0.3, "triggerHeight": 1.4, "labelHeight": 1.1,
            "startsBackward": True},
    "moneyLabelCount": 40,
    "ballLooks": ball_looks(),
    "sounds": SOUNDS,
    "specialBall": {"speed": 6.0, "angle": 8.0, "radius": 0.5,
                    "mapColors": [colour("ffd700"), colour("c0ff40"), colour("ff5090")]},
    "skyMapColors": [
        {"r": 0.55, "g": 0.78, "b": 0.95, "a": 1.0},
        {"r": 0.62, "g": 0.90, "b": 0.62, "a": 1.0},
        {"r": 0.98, "g": 0.74, "b": 0.55, "a": 1.0},
    ],
    # The tall roads of the later maps widen the view less per loop, so their balls stay
    # big enough to tell apart; their lowest loops run on behind the catalogue.
    "maps": [make_map(0, 4.0, 5, LOOP_DROP * 0.5), make_map(1, 4.4, 7, 1.25), make_map(2, 4.8, 9, 1.25)],
    # The sample ad units serve while isTestAD is true. The production unit ids and the
    # ironSource app key come from the publisher's accounts: fill them in for a release.
    "ads": {
        "isTestAD": True,
        "interID": "",
        "rewardID": "",
        "bannerID": "",
        "ironSource": True,
        "ironSourceAppKey": "REPLACE-WITH-IRONSOURCE-APP-KEY",
    },
}

out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "scene.json"
out.write_text(json.dumps(scene, indent=1) + "\n")
print("wrote", out)
