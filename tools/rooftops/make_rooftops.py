#!/usr/bin/env python3
"""Writes content/scenes/Rooftops.json: a small block of rooftops where every
rope action has something to work on.

The hero is the player template itself (its objects copied in, with a map
marker added), so the scene never drifts from what the template holds.
Run from anywhere: python3 tools/rooftops/make_rooftops.py
With --check it writes nothing and fails when the committed scene differs
from what it would write (the template changed and the scene was not rewritten).
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"


def box(id_, name, center, size, layer, material, parent=None):
    """A solid block drawn as a scaled cube; its collider is the unit cube, scaled with it."""
    o = {"id": id_, "name": name, "layer": layer, "position": center, "scale": size,
         "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                        {"type": "MeshRenderer", "mesh": "mesh:cube", "materials": [material]}]}
    if parent:
        o["parent"] = parent
    return o


def hero():
    objects = json.loads((CONTENT / "templates" / "player.json").read_text())["objects"]
    root = objects[0]
    root["position"] = [0, 0, 0]
    root["rotation"] = [0, 0, 0]
    root["components"].append({"type": "MapItem", "MapIcon": "template:map_icon_player"})
    return objects


def scene():
    objects = [
        {"id": "kit", "name": "GameInterface",
         "components": [{"type": "GameInterface", "mapSettings": {"minimapPlane": "#minimap/Transform"}}]},
        {"id": "minimap", "name": "MinimapPlane", "position": [0, 60, 0]},
        {"id": "skyctl", "name": "SkyController",
         "components": [{"type": "SkyboxController", "daySkybox": "material:sky_day",
                         "nightSkybox": "material:sky_night", "dirlight": "#sun",
                         "streetlight": "#streetlights", "Sky": "#clouds"}]},
        {"id": "sun", "name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.1}]},
        {"id": "streetlights", "name": "StreetLights", "active": False},
        {"id": "lamp1", "name": "Lamp1", "parent": "#streetlights", "position": [-5, 4, 4],
         "components": [{"type": "Light", "lightType": "Point", "color": [1, 0.85, 0.6, 1], "range": 12}]},
        {"id": "lamp2", "name": "Lamp2", "parent": "#streetlights", "position": [5, 4, 12],
         "components": [{"type": "Light", "lightType": "Point", "color": [1, 0.85, 0.6, 1], "range": 12}]},
        {"id": "clouds", "name": "Sky"},
        # The street, and the blocks around it. The annex in front of the
        # hero is low enough to climb in a few seconds; the towers behind it
        # are walls to grab from further away.
        box("street", "Street", [0, -0.5, 10], [80, 1, 80], "Ground", "material:road"),
        box("annex", "Annex", [0, 1.25, 8.5], [8, 2.5, 5], "Default", "material:building"),
        box("towerw", "TowerWest", [-12, 9, 16], [8, 18, 10], "Default", "material:building"),
        box("towere", "TowerEast", [12, 7, 18], [8, 14, 10], "Default", "material:building"),
        box("towern", "TowerNorth", [0, 11, 32], [14, 22, 8], "Default", "material:building"),
        # A beam between the towers that the swing rope hangs under.
        box("anchor", "RopeAnchor", [0, 9, 11], [16, 0.4, 0.4], "Default", "material:building"),
        {"id": "thug", "name": "Thug", "tag": "Enemy", "layer": "Enemy", "position": [1.2, 0, 1.0],
         "rotation": [0, 220, 0],
         "components": [
             {"type": "Rigidbody", "mass": 70, "freezeRotation": True},
             {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
             {"type": "Animator", "controller": "animator:character"},
             {"type": "HealthManager", "HealthBarPrefab": "template:health_bar", "Health": 50},
             {"type": "ReactionController", "ThisAnimator": "#thug/Animator", "ReactionLayer": 2,
              "Default": {"Name": "Body", "Type": "None", "State": "HitBody", "TransDuration": 0.1}},
             {"type": "RoamingCharacter"},
             {"type": "CharacterLook", "torso": "material:thug", "head": "material:skin", "arms": "material:thug",
              "legs": "material:jeans", "build": 1.2, "body": "mesh:body_heavy.glb", "suit": "material:thug_clothes"},
             {"type": "MapItem", "MapIcon": "template:map_icon_thug"}]},
        {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 3.6, -3.9],
         "components": [{"type": "Camera", "fieldOfView": 60},
                        {"type": "FollowCamera", "target": "#player/Transform", "targetOffset": [0, 2.6, 0],
                         "distance": 4, "pitch": 15, "smoothing": 8}]},
    ]
    return {"render": {"skybox": "material:sky_day"}, "objects": objects + hero() + back_to_city()}


def back_to_city():
    """The way out for a player who walked in through the city's stairs: a
    button in the top left corner (below the banner's strip) that the back key
    presses too."""
    return [
        {"id": "back_canvas", "name": "BackToCity", "components": [{"type": "Canvas", "sortingOrder": 6}]},
        {"id": "back", "name": "Back", "parent": "#back_canvas", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [20, -120], "sizeDelta": [260, 64]},
            {"type": "Image", "color": [0.16, 0.2, 0.28, 0.92]},
            {"type": "Button", "onClick": [{"target": "#back/SceneLink", "call": "Load"}]},
            {"type": "BackKey"},
            {"type": "SceneLink", "scene": "GamePlay 2"}]},
        {"id": "back_label", "name": "Label", "parent": "#back", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "Back to the city", "fontSize": 26, "alignment": "MiddleCenter",
             "raycastTarget": False}]},
    ]


SCENE = CONTENT / "scenes" / "Rooftops.json"


def text(doc):
    lines = ["{", '  "render": ' + json.dumps(doc["render"]) + ",", '  "objects": [']
    objs = doc["objects"]
    for i, o in enumerate(objs):
        lines.append("    " + json.dumps(o) + ("," if i < len(objs) - 1 else ""))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    wanted = text(scene())
    if "--check" in sys.argv[1:]:
        if not SCENE.exists() or SCENE.read_text() != wanted:
            sys.exit(f"{SCENE.relative_to(ROOT)} is not what tools/rooftops/make_rooftops.py writes; run it")
        sys.exit(0)
    SCENE.write_text(wanted)
