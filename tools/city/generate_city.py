#!/usr/bin/env python3
"""Writes the gameplay city, content/scenes/GamePlay 2.json, from tools/city/city.json.

The same input and seed always give the same file, so the scene is committed
and a change to the city shows up as a reviewable diff. What is hand-tuned
(mission areas, the objectives, per-level enemy stats, the player's spawn)
lives in the input document; streets, buildings, cars, lights and the exact
spots of targets come from the seeded layout below.

    tools/city/generate_city.py            # writes the scene
    tools/city/generate_city.py --check    # exits 1 when the committed scene is out of date
"""
import argparse
import json
import math
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
SCENE = CONTENT / "scenes" / "GamePlay 2.json"

# Start cameras of the intro table: level index -> camera (levels 10-14 reuse 0-4).
CAMERAS = 10
VOICEOVERS = 15
CAR_MATERIALS = ["car_red", "car_blue", "car_white", "car_yellow"]
# The street bodies of tools/props/make_cars.py: (model, share of the parked cars, its paints).
# The hatchback keeps the paint the layout draws for it; the others take one of their own.
CAR_BODIES = [("car.glb", 0.35, None),
              ("car_sedan.glb", 0.3, ["car_black", "car_silver", "car_blue", "car_red", "car_white"]),
              ("car_van.glb", 0.15, ["car_white", "car_silver", "car_yellow"]),
              ("car_pickup.glb", 0.2, ["car_red", "car_green", "car_orange", "car_black"])]
# The street light model (tools/props/make_props.py): the lens' centre from the pole, and the light just under it.
LAMP_REACH = 1.3
LAMP_LIGHT_Y = 5.15
# Metres from the camera past which small street furniture is not drawn: farther off it is a few pixels
# that cost its whole mesh.
PROP_DISTANCE = {"bench": 32, "bin": 28, "railing": 28}
# Trees and street lights are seen down the whole length of a street: from this distance on their far
# models (tools/props/make_props.py, a third of the triangles or less) are drawn in place of the near ones.
# Casters that swap with the camera's distance make the renderer redraw the shadows it keeps of what
# stands still, but no more often than its shadow box's steps do while running. Past FAR_TO even the far
# models are left out (a tree there stands about 30 pixels tall in a 720-pixel frame).
FAR_FROM, FAR_TO = 35, 80
CAR_FAR_FROM = 25
# Trees by share: round, tall and pine crowns.
TREES = [("tree_round.glb", 0.45, "material:leaves"), ("tree_tall.glb", 0.35, "material:leaves_light"),
         ("tree_pine.glb", 0.2, "material:needles")]


def r2(v):
    return round(v, 2)


class City:
    def __init__(self, plan):
        self.landmarks = []
        self.plan = plan
        self.rng = random.Random(plan["seed"])
        g = plan["grid"]
        self.n = g["blocks"]
        self.block = g["block"]
        self.street = g["street"]
        pitch = self.block + self.street
        half = (self.n * pitch) / 2  # from the centre to the middle of the outer street
        self.street_lines = [-half + i * pitch for i in range(self.n + 1)]
        self.block_centres = [-half + pitch / 2 + i * pitch for i in range(self.n)]
        self.edge = half + self.street / 2
        sb = plan["special_blocks"]
        self.special = {tuple(v): k for k, v in sb.items()}
        self.objects = []
        self.reserved = []  # (x, z, radius): no parked car there
        self.keep_clear = []  # (x, z): mission targets, the player's start, doors: no street furniture on them
        # Street furniture and car bodies draw from their own sequence, so the layout's draws (and with
        # them every collider's place) are the same with or without them.
        self.props_rng = random.Random(f"props {plan['seed']}")

    # ------------------------------------------------------------ helpers
    def add(self, obj):
        self.objects.append(obj)
        return obj

    def solid_block(self, x, z, margin=0.6):
        """True when (x, z) is inside a block that holds buildings."""
        for i, bx in enumerate(self.block_centres):
            for j, bz in enumerate(self.block_centres):
                if self.special.get((i, j)) == "plaza":
                    continue
                h = self.block / 2 + margin
                if abs(x - bx) < h and abs(z - bz) < h:
                    return True
        return False

    def walkable(self, x, z):
        lim = self.edge - 1.5
        return abs(x) <= lim and abs(z) <= lim and not self.solid_block(x, z)

    # ------------------------------------------------------------ ground and streets
    def ground(self):
        size = 2 * self.edge
        self.add({"id": "city", "name": "City"})
        self.add({"id": "ground", "name": "Ground", "layer": "Ground", "parent": "#city", "position": [0, -0.5, 0],
                  "components": [{"type": "BoxCollider", "size": [size, 1, size]},
                                 {"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:sidewalk"],
                                  "castShadows": False}]})
        # Road surfaces: look only, a hair above the pavement.
        for k, s in enumerate(self.street_lines):
            self.add({"id": f"road_x{k}", "name": f"RoadNS{k}", "parent": "#city", "position": [s, 0.01, 0],
                      "scale": [self.street, 1, size],
                      "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:road"],
                                      "castShadows": False}]})
            self.add({"id": f"road_z{k}", "name": f"RoadEW{k}", "parent": "#city", "position": [0, 0.012, s],
                      "rotation": [0, 90, 0], "scale": [self.street, 1, size],
                      "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:road"],
                                      "castShadows": False}]})
        # Low walls round the city so nobody walks off the edge of the world.
        for k, (px, pz, sx, sz) in enumerate([(0, self.edge + 0.5, size + 2, 1), (0, -self.edge - 0.5, size + 2, 1),
                                              (self.edge + 0.5, 0, 1, size + 2), (-self.edge - 0.5, 0, 1, size + 2)]):
            self.add({"id": f"edge{k}", "name": f"Edge{k}", "layer": "Wall", "parent": "#city", "position": [px, 1.5, pz],
                      "components": [{"type": "BoxCollider", "size": [sx, 3, sz]},
                                     {"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:building"]}],
                      "scale": [1, 1, 1]})

    # ------------------------------------------------------------ buildings
    def building(self, oid, name, parent, x, z, w, d, h, material="material:building"):
        # One box: its collider is the wall to grab and crawl and its top the roof to land on.
        self.add({"id": oid, "name": name, "layer": "Wall", "parent": parent, "position": [r2(x), r2(h / 2), r2(z)],
                  "scale": [r2(w), r2(h), r2(d)],
                  "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                                 {"type": "MeshRenderer", "mesh": "mesh:cube", "materials": [material]}]})

    def blocks(self):
        self.add({"id": "buildings", "name": "Buildings", "parent": "#city"})
        lot = self.block / 2
        for i, bx in enumerate(self.block_centres):
            for j, bz in enumerate(self.block_centres):
                kind = self.special.get((i, j))
                bid = f"b{i}{j}"
                if kind == "plaza":
                    self.plaza(bx, bz)
                    continue
                if kind == "showroom":
                    self.storefront(bid, "Showroom", bx, bz, "material:showroom_glass", "Showroom")
                    continue
                if kind == "garage":
                    self.storefront(bid, "Garage", bx, bz, "material:garage_door", "Garage")
                    continue
                for a in (-1, 1):
                    for b in (-1, 1):
                        # Mostly mid-rise, a few towers and a few low roofs to swing down onto.
                        roll = self.rng.random()
                        h = self.rng.uniform(4, 7) if roll < 0.2 else (
                            self.rng.uniform(22, 34) if roll > 0.85 else self.rng.uniform(9, 18))
                        w = lot - self.rng.uniform(1.4, 2.2)
                        d = lot - self.rng.uniform(1.4, 2.2)
                        self.building(f"{bid}{'ab'[a > 0]}{'ab'[b > 0]}", f"Block{i}{j}_{'SN'[b > 0]}{'WE'[a > 0]}",
                                      "#buildings", bx + a * lot / 2, bz + b * lot / 2, w, d, round(h, 1))

    def developer_doors(self):
        # Doors in the wall at the north-west corner into the developer scenes (the fighting yard,
        # the engine demo, the ad test bench, the rooftop rope course) and the cinema that plays the
        # game's intro again (the splash, then the loading screen, then the menu), so every scene of
        # the build list can be walked into.
        x0 = -self.edge + 0.8
        for k, (name, scene, z) in enumerate([("YardGate", "Arena", self.edge - 4),
                                              ("EngineRoomDoor", "Demo", self.edge - 8),
                                              ("AdBoothDoor", "AdsDemo", self.edge - 12),
                                              ("CinemaDoor", "Splash", self.edge - 16),
                                              ("RooftopsStairs", "Rooftops", self.edge - 20)]):
            oid = f"devdoor{k}"
            self.add({"id": oid, "name": name, "parent": "#city", "position": [r2(x0), 1, r2(z)],
                      "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.2, 2, 2.4]},
                                     {"type": "ZoneEvents", "tag": "Player",
                                      "onEnter": [{"target": f"#{oid}/SceneLink", "call": "Load"}]},
                                     {"type": "SceneLink", "scene": scene}]})
            self.add({"id": f"{oid}_frame", "name": "Frame", "parent": f"#{oid}", "position": [-0.55, 0.2, 0],
                      "scale": [0.1, 2.4, 2.4],
                      "components": [{"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:sign"]}]})
            self.reserved.append((x0, z, 5))

    def plaza(self, bx, bz):
        self.add({"id": "plaza", "name": "Plaza", "parent": "#city", "position": [bx, 0.02, bz],
                  "scale": [self.block, 1, self.block],
                  "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:plaza"],
                                  "castShadows": False}]})
        self.add({"id": "fountain", "name": "Fountain", "parent": "#city", "position": [bx, 0.4, bz],
                  "scale": [3, 0.8, 3],
                  "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                                 {"type": "MeshRenderer", "mesh": "mesh:cylinder", "materials": ["material:plaza_stone"]}]})
        self.reserved.append((bx, bz, 14))

    def storefront(self, bid, name, bx, bz, front_material, scene):
        # A low, deep hall with a coloured front on the street to the west and a door
        # zone in front of it that leads into the side job's own scene.
        half = self.block / 2 - 0.8
        self.building(bid, name, "#buildings", bx + 1, bz, 2 * half - 2, 2 * half, 6)
        front_x = bx - half + 0.05
        self.add({"id": f"{bid}_front", "name": f"{name}Front", "parent": f"#{bid}",
                  "position": [r2(-0.5 / (2 * half - 2) - 0.01), -0.1, 0], "scale": [0.02, 0.7, 0.8],
                  "components": [{"type": "MeshRenderer", "mesh": "mesh:cube", "materials": [front_material]}]})
        self.add({"id": f"{bid}_sign", "name": f"{name}Sign", "parent": f"#{bid}",
                  "position": [r2(-0.5 / (2 * half - 2) - 0.02), 0.42, 0], "scale": [0.02, 0.12, 0.5],
                  "components": [{"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:sign"]}]})
        door_x = front_x - 0.9
        # The doors are landmarks on the HUD's minimap.
        self.landmarks.append(f"#{bid}_door/Transform")
        self.add({"id": f"{bid}_door", "name": f"{name}Door", "parent": "#city", "position": [r2(door_x), 1, bz],
                  "components": [{"type": "BoxCollider", "isTrigger": True, "size": [1.2, 2, 3]},
                                 {"type": "ZoneEvents", "tag": "Player",
                                  "onEnter": [{"target": f"#{bid}_door/SceneLink", "call": "Load"}]},
                                 {"type": "SceneLink", "scene": scene}]})
        self.reserved.append((door_x, bz, 6))

    # ------------------------------------------------------------ street furniture
    def street_lights(self):
        self.add({"id": "lights", "name": "StreetLights", "parent": "#city"})
        # The glowing heads are switched on by night, apart from the poles that stay solid.
        self.add({"id": "lampglow", "name": "StreetLightGlow", "parent": "#city", "active": False})
        # On the pavement ring at a block's corner: outside the buildings (they keep at least 0.7 m
        # off the block's edge) and off the road.
        off = self.street / 2 + 0.4
        k = 0
        for x in self.street_lines:
            for z in self.street_lines:
                sx, sz = (off if (k % 2) else -off), (off if (k // 2) % 2 else -off)
                px, pz = x + sx, z + sz
                if abs(px) > self.edge - 1 or abs(pz) > self.edge - 1 or self.solid_block(px, pz, margin=-0.5):
                    px, pz = x - sx, z - sz
                if abs(px) > self.edge - 1 or abs(pz) > self.edge - 1 or self.solid_block(px, pz, margin=-0.5):
                    k += 1
                    continue
                # The arm reaches out over the crossing. The pole keeps the collider it had as a cylinder.
                self.street_light(k, px, pz, x - px, z - pz, collider=True)
                k += 1

    def street_light(self, k, px, pz, dx, dz, collider):
        dl = math.hypot(dx, dz)
        dx, dz = dx / dl, dz / dl
        yaw = r2(math.degrees(math.atan2(dx, dz)))
        self.add({"id": f"lamp{k}", "name": f"StreetLight{k}", "parent": "#lights", "position": [r2(px), 2.5, r2(pz)],
                  "components": [{"type": "BoxCollider", "size": [0.2, 5, 0.2]}] if collider else []})
        self.add({"id": f"lamp{k}_post", "name": "Post", "parent": f"#lamp{k}", "position": [0, -2.5, 0],
                  "rotation": [0, yaw, 0],
                  "components": [{"type": "MeshRenderer", "mesh": "mesh:street_light.glb",
                                  "materials": ["material:lamp_pole", "material:lamp_lens"], "drawDistance": FAR_FROM}]})
        self.add({"id": f"lamp{k}_far", "name": "Far", "parent": f"#lamp{k}_post",
                  "components": [{"type": "MeshRenderer", "mesh": "mesh:street_light_far.glb",
                                  "materials": ["material:lamp_pole"], "drawFrom": FAR_FROM, "drawDistance": FAR_TO}]})
        # By night the lens glows and throws a warm pool of light on the pavement and the near
        # half of the street under it (the range reaches the ground 5 m down).
        hx, hz = px + dx * LAMP_REACH, pz + dz * LAMP_REACH
        self.add({"id": f"lamp{k}_head", "name": f"Glow{k}", "parent": "#lampglow",
                  "position": [r2(hx), LAMP_LIGHT_Y, r2(hz)], "rotation": [0, yaw, 0],
                  "components": [{"type": "Light", "lightType": "Point", "color": [1, 0.8, 0.5, 1],
                                  "intensity": 2.2, "range": 12}]})
        self.add({"id": f"lamp{k}_lens", "name": "Lens", "parent": f"#lamp{k}_head",
                  "position": [0, -LAMP_LIGHT_Y, -LAMP_REACH],
                  "components": [{"type": "MeshRenderer", "mesh": "mesh:street_light_glow.glb",
                                  "materials": ["material:lamp_glow"], "castShadows": False}]})

    def parked_cars(self):
        self.add({"id": "cars", "name": "ParkedCars", "parent": "#city"})
        lane = self.street / 2 - 1.3
        k = 0
        for s in self.street_lines:
            for side in (-1, 1):
                # Along the north-south street at x = s, then the east-west one at z = s.
                for axis in ("z", "x"):
                    pos = -self.edge + 6
                    while pos < self.edge - 6:
                        pos += self.rng.uniform(6, 16)
                        if self.rng.random() < 0.45:
                            continue
                        x, z = (s + side * lane, pos) if axis == "z" else (pos, s + side * lane)
                        if not self.walkable(x, z) or abs(x) > self.edge - 3 or abs(z) > self.edge - 3:
                            continue
                        if any(math.hypot(x - rx, z - rz) < rr for rx, rz, rr in self.reserved):
                            continue
                        if self.near_crossing(x, z):
                            continue
                        mat = self.rng.choice(CAR_MATERIALS)
                        model, mat = self.car_body(mat)
                        yaw = 0 if axis == "z" else 90
                        cid = f"car{k}"
                        # The root carries the collider only; its renderer is the body below.
                        self.add({"id": cid, "name": f"Car{k}", "parent": "#cars", "position": [r2(x), 0.55, r2(z)],
                                  "rotation": [0, yaw, 0],
                                  "components": [{"type": "BoxCollider", "size": [1.8, 1.1, 4.2]}],
                                  "scale": [1, 1, 1]})
                        # The low-poly car model (tools/props/make_cars.py) stands on the street: its
                        # origin is at its wheels' feet, half the collider's height below the root.
                        paints = [f"material:{mat}", "material:car_glass", "material:tyre"]
                        self.add({"id": f"{cid}_body", "name": "Body", "parent": f"#{cid}", "position": [0, -0.55, 0],
                                  "scale": [1, 1, 1],
                                  "components": [{"type": "MeshRenderer", "mesh": f"mesh:{model}",
                                                  "materials": paints, "drawDistance": CAR_FAR_FROM}]})
                        # Farther off the same car in a third of the triangles (the cars were most of the
                        # triangles of a street view).
                        self.add({"id": f"{cid}_far", "name": "Far", "parent": f"#{cid}_body",
                                  "components": [{"type": "MeshRenderer", "mesh": f"mesh:{model.replace('.glb', '_far.glb')}",
                                                  "materials": paints, "drawFrom": CAR_FAR_FROM}]})
                        self.add({"id": f"{cid}_cabin", "name": "Cabin", "parent": f"#{cid}", "position": [0, 0.85, -0.2],
                                  "scale": [1.6, 0.6, 2.2], "components": []})
                        self.reserved.append((x, z, 5))
                        k += 1

    def car_body(self, layout_paint):
        roll, edge = self.props_rng.random(), 0.0
        for model, share, paints in CAR_BODIES:
            edge += share
            if roll < edge or model == CAR_BODIES[-1][0]:
                return model, (self.props_rng.choice(paints) if paints else layout_paint)
        raise AssertionError("unreachable")

    def prop(self, oid, name, parent, x, z, yaw, mesh, materials, shadows, distance):
        renderer = {"type": "MeshRenderer", "mesh": f"mesh:{mesh}", "materials": materials, "castShadows": shadows}
        if distance:
            renderer["drawDistance"] = distance
        self.add({"id": oid, "name": name, "parent": parent, "position": [r2(x), 0, r2(z)], "rotation": [0, r2(yaw), 0],
                  "components": [renderer]})

    def clear_of_targets(self, x, z, radius=2.2):
        return all(math.hypot(x - cx, z - cz) >= radius for cx, cz in self.keep_clear)

    def street_furniture(self):
        """Trees, benches, bins and kerb railings on the pavement round the building blocks, and
        benches and trees in the plaza. Look only: none has a collider, so the navmesh, the
        characters' paths and the cars' places are the same as without them."""
        self.add({"id": "furniture", "name": "StreetFurniture", "parent": "#city"})
        rng = self.props_rng
        counter = [0]

        def put(kind, x, z, yaw, mesh, materials, shadows=True, clear=2.2, far=None):
            if not self.clear_of_targets(x, z, clear):
                return
            oid = f"{kind}{counter[0]}"
            self.prop(oid, f"{kind.capitalize()}{counter[0]}", "#furniture", x, z, yaw, mesh, materials, shadows,
                      FAR_FROM if far else PROP_DISTANCE.get(kind, 0))
            if far:
                self.add({"id": f"{oid}_far", "name": "Far", "parent": f"#{oid}",
                          "components": [{"type": "MeshRenderer", "mesh": f"mesh:{far}", "materials": materials,
                                          "castShadows": shadows, "drawFrom": FAR_FROM, "drawDistance": FAR_TO}]})
            counter[0] += 1

        def tree(x, z):
            roll, edge = rng.random(), 0.0
            for mesh, share, leaves in TREES:
                edge += share
                if roll < edge or mesh == TREES[-1][0]:
                    put("tree", x, z, rng.uniform(0, 360), mesh, ["material:bark", leaves],
                        far=mesh.replace(".glb", "_far.glb"))
                    return

        half = self.block / 2
        lamp = len(self.street_lines) ** 2  # after the crossings' numbers
        for i, bx in enumerate(self.block_centres):
            for j, bz in enumerate(self.block_centres):
                kind = self.special.get((i, j))
                if kind == "plaza":
                    self.plaza_furniture(bx, bz, put, tree)
                    continue
                if kind:
                    continue
                # Each side: (outward normal, the side's direction); t runs along the side.
                for side, (nx, nz) in enumerate(((-1, 0), (1, 0), (0, -1), (0, 1))):
                    ax, az = -nz, nx
                    facing = math.degrees(math.atan2(nx, nz))

                    def at(t, inset):
                        return bx + nx * (half - inset) + ax * t, bz + nz * (half - inset) + az * t

                    # A light half way along each stretch of street between two crossings, on one of its
                    # two sides, changing side from one stretch to the next (look only: no collider on
                    # these), so that no street is dark between the crossings' lamps by night.
                    street = (i, i + 1, j, j + 1)[side]
                    across = (j, j, i, i)[side]
                    if (street + across + side) % 2 == 0:
                        px, pz = at(0.0, 0.4)
                        self.street_light(lamp, px, pz, nx, nz, collider=False)
                        lamp += 1
                    for t in (-5.0, 5.0):
                        if rng.random() < 0.8:
                            tree(*at(t + rng.uniform(-0.6, 0.6), 0.45))
                    roll = rng.random()
                    if roll < 0.5:
                        put("bench", *at(-2.2, 0.38), facing, "bench.glb", ["material:bench_wood", "material:lamp_pole"],
                            shadows=False)
                        put("bin", *at(-0.85, 0.35), 0, "bin.glb", ["material:bin_paint", "material:lamp_pole"], shadows=False)
                    elif roll < 0.8:
                        put("bin", *at(rng.uniform(1.0, 2.5), 0.35), 0, "bin.glb",
                            ["material:bin_paint", "material:lamp_pole"], shadows=False)
                    for t in (-7.6, 7.6):
                        if rng.random() < 0.3:
                            put("railing", *at(t, 0.12), facing, "railing.glb", ["material:lamp_pole"], shadows=False)

    def plaza_furniture(self, bx, bz, put, tree):
        # Benches round the fountain, looking at it, with a bin beside every other one; a tree in each corner.
        for k in range(8):
            a = 2 * math.pi * (k + 0.5) / 8
            x, z = bx + 5.5 * math.sin(a), bz + 5.5 * math.cos(a)
            put("bench", x, z, math.degrees(a) + 180, "bench.glb", ["material:bench_wood", "material:lamp_pole"])
            if k % 2 == 0:
                b = a + 0.2
                put("bin", bx + 5.6 * math.sin(b), bz + 5.6 * math.cos(b), 0, "bin.glb",
                    ["material:bin_paint", "material:lamp_pole"], shadows=False)
        corner = self.block / 2 - 2.2
        for sx in (-1, 1):
            for sz in (-1, 1):
                tree(bx + sx * corner, bz + sz * corner)

    def near_crossing(self, x, z):
        # Keep crossings clear: cars there would block the turns.
        return any(abs(x - s) < self.street / 2 + 3 for s in self.street_lines) and \
            any(abs(z - s) < self.street / 2 + 3 for s in self.street_lines)


# ---------------------------------------------------------------- template inlining

def load_template(name):
    return json.loads((CONTENT / "templates" / f"{name}.json").read_text())["objects"]


def inline_template(name, root_id, root_name, parent, position, yaw, active=True, edit=None):
    """Copies a template's objects with ids prefixed by root_id, its references rewritten."""
    objs = load_template(name)
    old_root = objs[0]["id"]
    mapping = {o["id"]: (root_id if o["id"] == old_root else f"{root_id}_{o['id']}") for o in objs}

    def remap(v):
        if isinstance(v, str) and v.startswith("#"):
            head, sep, tail = v[1:].partition("/")
            if head in mapping:
                return "#" + mapping[head] + sep + tail
            return v
        if isinstance(v, list):
            return [remap(x) for x in v]
        if isinstance(v, dict):
            return {k: remap(x) for k, x in v.items()}
        return v

    out = []
    for o in objs:
        c = remap(json.loads(json.dumps(o)))
        c["id"] = mapping[o["id"]]
        if o["id"] == old_root:
            c["name"] = root_name
            c["parent"] = parent
            c["position"] = [r2(position[0]), r2(position[1]), r2(position[2])]
            c["rotation"] = [0, round(yaw, 1), 0]
            if not active:
                c["active"] = False
        out.append(c)
    if edit:
        edit(out[0])
    return out


def component(obj, type_name):
    for c in obj["components"]:
        if c["type"] == type_name:
            return c
    raise KeyError(f"{obj['id']} has no {type_name}")


# ---------------------------------------------------------------- the mission content

class Missions:
    def __init__(self, city, plan):
        self.city = city
        self.plan = plan
        self.missions = []
        self.first_targets = []  # per level: the point the intro camera should show

    def area_axes(self, ax, az):
        # Directions along the streets through the area centre.
        c = self.city
        on_x = any(abs(ax - s) < 0.1 for s in c.street_lines)  # a north-south street
        on_z = any(abs(az - s) < 0.1 for s in c.street_lines)  # an east-west street
        axes = []
        if on_x:
            axes += [(0, 1), (0, -1)]
        if on_z:
            axes += [(1, 0), (-1, 0)]
        if not axes:  # the plaza: every way
            axes = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        return axes

    def spots(self, level, ax, az, count, near, far, used):
        rng = random.Random(self.plan["seed"] * 1000 + level * 37 + len(used))
        axes = self.area_axes(ax, az)
        found = []
        tries = 0
        while len(found) < count and tries < 400:
            tries += 1
            dx, dz = rng.choice(axes)
            d = rng.uniform(near, far)
            lateral = rng.uniform(-2.5, 2.5)
            x, z = ax + dx * d + dz * lateral, az + dz * d + dx * lateral
            if not self.city.walkable(x, z):
                continue
            if any(math.hypot(x - ux, z - uz) < 2.2 for ux, uz in used + found):
                continue
            found.append((round(x, 1), round(z, 1)))
        if len(found) < count:
            sys.exit(f"level {level}: no room for {count} targets near area ({ax}, {az})")
        for x, z in found:
            self.city.reserved.append((x, z, 4))
        return found

    def build(self):
        c = self.city
        plan = self.plan
        areas = plan["areas"]
        for ax, az in areas:
            c.reserved.append((ax, az, 9))
        c.add({"id": "targets", "name": "Targets"})
        for level, m in enumerate(plan["missions"]):
            group = f"l{level}"
            c.add({"id": group, "name": f"Level{level}", "parent": "#targets"})
            used = []
            objectives = []
            counters = {"thug": 0, "bomb": 0, "hostage": 0, "zone": 0}
            hp, hit_delay, sight, speed = plan["enemy"][level]
            first = None
            for step, obj in enumerate(m["objectives"]):
                ax, az = areas[obj["at"]]
                t = obj["type"]
                # Later steps of a mission sit further out, so the player moves between them.
                near, far = 3 + 3 * step, 9 + 4 * step
                if t == "kill":
                    pts = self.spots(level, ax, az, obj["count"], max(near, 6), far + 4, used)
                    refs = [self.thug(level, group, counters, p, (ax, az), hp, hit_delay, sight, speed) for p in pts]
                elif t == "Destroy":
                    pts = self.spots(level, ax, az, obj["count"], near, far, used)
                    refs = [self.bomb(level, group, counters, p) for p in pts]
                elif t == "rescue":
                    pts = self.spots(level, ax, az, 1, near, far, used)
                    refs = [self.hostage(level, group, counters, pts[0])]
                elif t == "secure":
                    pts = self.spots(level, ax, az, 1, near, far, used)
                    refs = [self.zone(level, group, counters, pts[0])]
                else:
                    sys.exit(f"level {level}: unknown objective type {t}")
                used += pts
                if first is None:
                    first = pts[0]
                objectives.append({"ObjectiveType": t, "AssociatedObjects": [
                    {"DeActivateAfterCompletion": True, "AssociatedObject": f"#{r}"} for r in refs]})
            self.missions.append({"Name": m["name"], "Statment": m["statement"], "Objectives": objectives})
            self.first_targets.append(first)

    def name(self, level, kind, counters):
        counters[kind] += 1
        return f"{kind}{counters[kind]}"

    def thug(self, level, group, counters, p, face, hp, hit_delay, sight, speed):
        n = self.name(level, "thug", counters)
        oid = f"l{level}_{n}"
        yaw = math.degrees(math.atan2(face[0] - p[0], face[1] - p[1]))

        def edit(root):
            component(root, "HealthManager")["Health"] = hp
            component(root, "PlayerFightingMech")["HitDelay"] = hit_delay
            ai = component(root, "AICharacterControlTypeTwo")
            ai["Range"] = sight
            ai["target"] = "#player/Transform"
            component(root, "NavMeshAgent")["speed"] = speed
            root["components"].append({"type": "MapItem", "MapIcon": "template:map_icon_thug"})

        self.city.objects += inline_template("enemy", oid, f"Thug{counters['thug']}", f"#{group}", (p[0], 0, p[1]), yaw,
                                             active=False, edit=edit)
        return oid

    def bomb(self, level, group, counters, p):
        look = {"id": "case", "name": "Case", "scale": [0.7, 0.6, 0.5],
                "components": [{"type": "MeshRenderer", "mesh": "mesh:cube", "materials": ["material:bomb"]}]}
        return self.target_with_button(level, group, counters, p, "bomb", "Bomb", 0.3, look, "Defuse", "DEFUSE", "Destroyed")

    def hostage(self, level, group, counters, p):
        # A person standing with the hands up, drawn like every other character; every other
        # hostage has the slighter body with a ponytail, so that two of them are not one person.
        body = "body_long" if (level + counters["hostage"]) % 2 else "body_average"
        look = {"id": "body", "name": "Body",
                "components": [{"type": "Animator", "controller": "animator:character"},
                               {"type": "CharacterLook", "torso": "material:hostage", "head": "material:skin",
                                "arms": "material:hostage", "legs": "material:jeans", "build": 0.9,
                                "body": f"mesh:{body}.glb", "suit": "material:hostage_clothes"}]}
        return self.target_with_button(level, group, counters, p, "hostage", "Hostage", 0, look, "Free", "FREE", "Progressed")

    def target_with_button(self, level, group, counters, p, kind, title, height, look, button, text, report):
        # A target the player must stand at: its button shows only inside the trigger round it.
        n = self.name(level, kind, counters)
        oid = f"l{level}_{n}"
        bid = f"{oid}_{button.lower()}"
        show = lambda on: [{"target": f"#{bid}/Transform", "call": "SetActive", "arg": on}]
        self.city.add({"id": oid, "name": f"{title}{counters[kind]}", "active": False, "parent": f"#{group}",
                       "position": [p[0], height, p[1]],
                       "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 2.2, "center": [0, 1 - height, 0]},
                                      {"type": "ZoneEvents", "tag": "Player", "onEnter": show(True), "onExit": show(False)}]})
        self.city.add(dict(look, id=f"{oid}_{look['id']}", parent=f"#{oid}"))
        self.button(bid, button, oid, text, [{"target": "#oh/ObjectivesHandler", "call": report},
                                             {"target": f"#{oid}/Transform", "call": "SetActive", "arg": False}])
        return oid

    def zone(self, level, group, counters, p):
        n = self.name(level, "zone", counters)
        oid = f"l{level}_{n}"
        k = counters["zone"]
        self.city.add({"id": oid, "name": f"Zone{k}", "active": False, "parent": f"#{group}",
                       "position": [p[0], 1, p[1]],
                       "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3, 2, 3]},
                                      {"type": "ZoneEvents", "tag": "Player",
                                       "onEnter": [{"target": "#oh/ObjectivesHandler", "call": "Progressed"},
                                                   {"target": f"#{oid}/Transform", "call": "SetActive", "arg": False}]}]})
        self.city.add({"id": f"{oid}_mark", "name": "Marker", "parent": f"#{oid}", "position": [0, -0.97, 0],
                       "scale": [3, 1, 3],
                       "components": [{"type": "MeshRenderer", "mesh": "mesh:plane", "materials": ["material:zone"],
                                       "castShadows": False}]})
        return oid

    def button(self, oid, name, parent, text, on_click):
        # A screen button that shows only while the player stands at the target.
        self.city.add({"id": oid, "name": name, "active": False, "parent": f"#{parent}",
                       "components": [{"type": "Canvas", "sortingOrder": 5}]})
        button(self.city.add, f"{oid}_press", "Press", oid, text, (0.5, 0), (0, 260), (240, 90), on_click,
               color=(0.85, 0.55, 0.1, 0.95))


# ---------------------------------------------------------------- the level's frame

def look_rotation(frm, to):
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 1), round(yaw, 1), 0]


def frame_objects(city, plan, missions):
    add = city.add
    gm = {"type": "GameManager", "Sucesspanel": "#successpanel", "Failedpanel": "#failpanel",
          "Pausedpanel": "#pausepanel", "Missionpanel": "#missionpanel", "PlayButton": "#play", "skyp": "#sky", "dummycam": "#dummycam",
          "celebration": "#celebration", "gamecontroll": "#gamecontroller", "gamecanvas": "#hud"}
    for v in range(1, VOICEOVERS + 1):
        gm[f"voiceover{v}"] = f"#voiceover{v}"
    gm.update({"startcamrea": [f"#cam{c}" for c in range(CAMERAS)], "InGameUI": "#ingameui",
               "Controls": "#controls/Canvas", "OnSucessClip": "clip:success", "OnFailClip": "clip:fail",
               "BtnClip": "clip:button", "waitingpanel": "#waitingpanel", "TPanel": "#tpanel",
               "checkpoints": "#checkpoints", "OneSceneGame": True, "Level": 0, "Quality": "#quality",
               "Statment": "#statement/Text", "healthManager": "#player/HealthManager"})
    add({"id": "gm", "name": "GameManager", "components": [gm, {"type": "AudioSource"}]})
    add({"id": "oh", "name": "ObjectivesHandler",
         "components": [{"type": "ObjectivesHandler", "SkyboxChange": "material:sky_dusk", "Num": "#num/Text",
                         "TotalNum": "#totalnum/Text", "AllMissions": missions.missions}]})
    add({"id": "interface", "name": "GameInterface",
         "components": [{"type": "GameInterface", "mapSettings": {"minimapPlane": "#minimap/Transform"}}]})
    add({"id": "minimap", "name": "MinimapPlane", "position": [0, 60, 0]})
    add({"id": "sun", "name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "color": [1, 0.96, 0.88, 1], "intensity": 1.1}]})

    # Intro cameras: camera c shows the area where level c's first objective waits, from the
    # side the player comes from, high enough to see over the parked cars.
    add({"id": "introcams", "name": "IntroCameras"})
    sx, sz = plan["player"]["position"][0], plan["player"]["position"][2]
    for c in range(CAMERAS):
        ax, az = plan["areas"][plan["missions"][c]["objectives"][0]["at"]]
        dx, dz = ax - sx, az - sz
        dist = math.hypot(dx, dz) or 1
        # Back along the way in, but never inside a block of buildings.
        for back in range(18, 4, -1):
            pos = (ax - dx / dist * back, 9, az - dz / dist * back)
            if city.walkable(pos[0], pos[2]):
                break
        add({"id": f"cam{c}", "name": f"Cam{c}", "tag": "MainCamera", "active": False, "parent": "#introcams",
             "position": [r2(pos[0]), r2(pos[1]), r2(pos[2])], "rotation": look_rotation(pos, (ax, 1, az)),
             "components": [{"type": "Camera", "depth": 1}]})
    # The play camera: follows the player once the intro cameras are switched off.
    add({"id": "dummycam", "name": "DummyCam", "tag": "MainCamera", "active": False,
         "position": [plan["player"]["position"][0], 4, plan["player"]["position"][2] - 6], "rotation": [15, 0, 0],
         "components": [{"type": "Camera"},
                        {"type": "FollowCamera", "target": "#player/Transform", "targetOffset": [0, 2.2, 0],
                         "distance": 5, "yaw": plan["player"]["yaw"], "pitch": 18}]})
    add({"id": "voiceovers", "name": "Voiceovers"})
    for v in range(1, VOICEOVERS + 1):
        add({"id": f"voiceover{v}", "name": f"Voiceover{v}", "active": False, "parent": "#voiceovers",
             "components": [{"type": "AudioSource", "clip": f"clip:voiceover{v}", "playOnAwake": True}]})
    for oid, name in (("quality", "Quality"), ("checkpoints", "Checkpoints")):
        add({"id": oid, "name": name, "active": False})
    add({"id": "celebration", "name": "Celebration", "active": False,
         "components": [{"type": "AudioSource", "clip": "clip:fireworks", "playOnAwake": True}]})

    # The player, from the player template: its health follows the level roster.
    add({"id": "gamecontroller", "name": "GameController"})
    p = plan["player"]

    def edit(root):
        hm = component(root, "HealthManager")
        hm["Health"] = p["scene_health"]
        hm["FailPanel"] = "#playerfailpanel"
        root["components"].append({"type": "HealthController"})
        root["components"].append({"type": "MapItem", "MapIcon": "template:map_icon_player"})

    city.objects += inline_template("player", "player", "Player", "#gamecontroller", p["position"], p["yaw"], edit=edit)
    # The template's own HUD (stick, action buttons, message label) moves onto the level's
    # Controls canvas, which the controller switches on and off with the in-game UI.
    for o in city.objects:
        if o["id"] == "player_hud":
            o["parent"] = "#controls"
            o["components"] = [rt(stretch=True)]
    add({"id": "skies", "name": "DayAndNight",
         "components": [{"type": "SkyboxController", "daySkybox": "material:sky_day", "nightSkybox": "material:sky_night",
                         "dirlight": "#sun", "streetlight": "#lampglow", "Sky": "#sky"}]})


def rt(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    """A RectTransform in reference pixels (1280 x 720)."""
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def label(add, oid, parent, text, size=28, color=(1, 1, 1, 1)):
    add({"id": oid, "name": "Label", "parent": f"#{parent}",
         "components": [rt(stretch=True), {"type": "Text", "text": text, "fontSize": size, "color": list(color),
                                           "alignment": "MiddleCenter", "raycastTarget": False}]})


def button(add, oid, name, parent, text, anchor, pos, size, on_click, active=True, color=(0.16, 0.2, 0.28, 0.92),
           back=False):
    o = {"id": oid, "name": name, "parent": f"#{parent}",
         "components": [rt(anchor, pos, size), {"type": "Image", "color": list(color)},
                        {"type": "Button", "onClick": on_click}]}
    if back:  # the phone's back key clicks it while it is the topmost back key on screen
        o["components"].append({"type": "BackKey"})
    if not active:
        o["active"] = False
    add(o)
    label(add, f"{oid}_label", oid, text)


def touch_button(add, oid, name, parent, virtual, text, pos, size=120, active=True):
    o = {"id": oid, "name": name, "parent": f"#{parent}",
         "components": [rt((1, 0), pos, (size, size)), {"type": "Image", "color": [0.9, 0.2, 0.2, 0.55]},
                        {"type": "TouchButton", "buttonName": virtual}]}
    if not active:
        o["active"] = False
    add(o)
    label(add, f"{oid}_label", oid, text, 24)


def screens(city):
    add = city.add
    gm = "#gm/GameManager"
    # The in-game HUD: pause, the target counter, the day and night switch.
    add({"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]})
    add({"id": "ingameui", "name": "InGameUI", "active": False, "parent": "#hud", "components": [rt(stretch=True)]})
    # Below the banner's strip (the top 100 reference pixels, where the banner ad sits at the top right).
    button(add, "pause", "Pause", "ingameui", "II", (1, 1), (-60, -160), (80, 80), [{"target": gm, "call": "OnClickPause"}],
           back=True)
    add({"id": "counter", "name": "Counter", "parent": "#ingameui",
         "components": [rt((0.5, 1), (0, -150), (220, 70)), {"type": "Image", "color": [0, 0, 0, 0.45], "raycastTarget": False}]})
    add({"id": "num", "name": "Num", "parent": "#ingameui",
         "components": [rt((0.5, 1), (-45, -150), (80, 60)), {"type": "Text", "text": "0", "fontSize": 40,
                                                             "alignment": "MiddleCenter", "raycastTarget": False}]})
    add({"id": "of", "name": "Of", "parent": "#ingameui",
         "components": [rt((0.5, 1), (0, -150), (30, 60)), {"type": "Text", "text": "/", "fontSize": 40,
                                                           "alignment": "MiddleCenter", "raycastTarget": False}]})
    add({"id": "totalnum", "name": "TotalNum", "parent": "#ingameui",
         "components": [rt((0.5, 1), (45, -150), (80, 60)), {"type": "Text", "text": "0", "fontSize": 40,
                                                            "alignment": "MiddleCenter", "raycastTarget": False}]})

    # Guidance, in objects of their own so the HUD's layout can move them: the
    # minimap in the top left corner (the banner sits top right) and the marker
    # on the current objective, moved over the screen by its component.
    add({"id": "hudmap", "name": "Minimap", "parent": "#ingameui",
         "components": [rt((0, 1), (20, -20), (190, 190), pivot=(0, 1)),
                        {"type": "Image", "color": [0.05, 0.08, 0.12, 0.62], "raycastTarget": False},
                        {"type": "MinimapHud", "Range": 45, "Landmarks": list(city.landmarks)}]})
    add({"id": "objmarker", "name": "ObjectiveMarker", "parent": "#ingameui",
         "components": [rt((0.5, 0.5), (0, 0), (140, 100)),
                        {"type": "ObjectiveMarker", "Arrow": "#objmarker_arrow/Text", "Distance": "#objmarker_dist/Text",
                         "Avoid": ["#hudmap", "#counter"], "HideUnder": ["#skyback"]}]})
    add({"id": "objmarker_arrow", "name": "Arrow", "parent": "#objmarker",
         "components": [rt((0.5, 0.5), (0, 18), (140, 56)),
                        {"type": "Text", "text": "", "fontSize": 44, "color": [1, 0.85, 0.2, 1], "alignment": "MiddleCenter",
                         "raycastTarget": False}]})
    add({"id": "objmarker_dist", "name": "Distance", "parent": "#objmarker",
         "components": [rt((0.5, 0.5), (0, -26), (140, 36)),
                        {"type": "Text", "text": "", "fontSize": 26, "color": [1, 1, 1, 1], "alignment": "MiddleCenter",
                         "raycastTarget": False}]})

    # The on-screen controls: the stick on the left, the action buttons on the right.
    add({"id": "controls", "name": "Controls", "components": [{"type": "Canvas", "enabled": False, "sortingOrder": 2}]})
    # The stick and the action buttons come with the player (see frame_objects); crouching is the level's.
    # Left of the action column, clear of "Drop" (shown above "Dock" while the hero hangs on a line).
    touch_button(add, "btn_crouch", "Crouch", "controls", "Crouch", "DUCK", (-230, 380), 100)

    # Day or night, asked when play begins (the controller's skyp).
    add({"id": "sky", "name": "Sky", "active": False, "components": [{"type": "Canvas", "sortingOrder": 8}]})
    # Between the target counter and the hero's health bar over his head.
    add({"id": "skyback", "name": "Back", "parent": "#sky",
         "components": [rt((0.5, 0.5), (0, 77.5), (396, 185)), {"type": "Image", "color": [0, 0, 0, 0.6]}]})
    add({"id": "skytitle", "name": "Label", "parent": "#skyback",
         "components": [rt((0.5, 1), (0, -45), (380, 60)), {"type": "Text", "text": "Day or night?", "fontSize": 32,
                                                             "alignment": "MiddleCenter", "raycastTarget": False}]})
    button(add, "day", "Day", "sky", "DAY", (0.5, 0.5), (-100, 30), (170, 70),
           [{"target": "#skies/SkyboxController", "call": "SetDaySkybox"}])
    button(add, "night", "Night", "sky", "NIGHT", (0.5, 0.5), (100, 30), (170, 70),
           [{"target": "#skies/SkyboxController", "call": "SetNightSkybox"}])

    add({"id": "panels", "name": "Panels", "components": [{"type": "Canvas", "sortingOrder": 10}]})

    def panel(oid, name, title, buttons, back=None):
        add({"id": oid, "name": name, "active": False, "parent": "#panels",
             "components": [rt(stretch=True), {"type": "Image", "color": [0, 0, 0, 0.65]}]})
        if title:
            add({"id": f"{oid}_title", "name": "Title", "parent": f"#{oid}",
                 "components": [rt((0.5, 0.5), (0, 150), (900, 90)),
                                {"type": "Text", "text": title, "fontSize": 56, "alignment": "MiddleCenter",
                                 "raycastTarget": False}]})
        n = len(buttons)
        for k, (bid, bname, target, call, text) in enumerate(buttons):
            x = (k - (n - 1) / 2) * 240
            button(add, bid, bname, oid, text, (0.5, 0.5), (x, -120), (210, 80), [{"target": target, "call": call}],
                   back=bid == back)

    add({"id": "missionpanel", "name": "MissionPanel", "active": False, "parent": "#panels",
         "components": [rt(stretch=True), {"type": "Image", "color": [0, 0, 0, 0.55]}]})
    add({"id": "statement", "name": "Statement", "parent": "#missionpanel",
         "components": [rt((0.5, 0.5), (0, 60), (980, 220)),
                        {"type": "Text", "text": "", "fontSize": 34, "alignment": "MiddleCenter", "raycastTarget": False}]})
    button(add, "play", "Play", "missionpanel", "PLAY", (0.5, 0.5), (0, -170), (260, 90),
           [{"target": gm, "call": "StartGamePlay"}], color=(0.15, 0.55, 0.25, 0.95))
    add({"id": "tpanel", "name": "TPanel", "active": False, "parent": "#panels",
         # Under the minimap, clear of the stick and of the day or night question.
         "components": [rt((0, 1), (20, -230), (240, 200), pivot=(0, 1)), {"type": "Image", "color": [0, 0, 0, 0.5],
                                                                           "raycastTarget": False},
                        {"type": "HintBox", "HideAfter": 10}]})
    add({"id": "tpanel_text", "name": "Text", "parent": "#tpanel",
         "components": [rt(stretch=True), {"type": "Text", "text": "Drag the stick to run. PUNCH and KICK fight.",
                                           "fontSize": 22, "alignment": "MiddleCenter", "raycastTarget": False}]})
    panel("pausepanel", "PausePanel", "Paused", [("resume", "Resume", gm, "OnResume", "RESUME"),
                                                ("pausehome", "Home", gm, "OnMainMenu", "HOME")], back="resume")
    # The volume, stored as the menu's settings store it, back on the level's sounds as it starts.
    add({"id": "pausevol_caption", "name": "VolumeLabel", "parent": "#pausepanel",
         "components": [rt((0.5, 0.5), (0, 50), (400, 44)),
                        {"type": "Text", "text": "Volume", "fontSize": 28, "alignment": "MiddleCenter",
                         "color": [0.78, 0.82, 0.92, 1], "raycastTarget": False}]})
    add({"id": "pausevol", "name": "VolumeSlider", "parent": "#pausepanel",
         "components": [rt((0.5, 0.5), (0, 0), (360, 24)), {"type": "Image", "color": [0.28, 0.31, 0.4, 1]},
                        {"type": "Slider", "value": 1, "fillRect": "#pausevol_fill/RectTransform",
                         "handleRect": "#pausevol_knob/RectTransform"}]})
    add({"id": "pausevol_fill", "name": "Fill", "parent": "#pausevol",
         "components": [rt(stretch=True), {"type": "Image", "color": [0.86, 0.16, 0.2, 1], "raycastTarget": False}]})
    add({"id": "pausevol_knob", "name": "Handle", "parent": "#pausevol",
         "components": [rt((0.5, 0.5), (0, 0), (40, 40)), {"type": "Image", "color": [1, 1, 1, 1], "raycastTarget": False}]})
    add({"id": "volume", "name": "Volume", "components": [{
        "type": "VolumeControl1", "volumeSlider": "#pausevol/Slider", "audioSource": "#gm/AudioSource",
        "audioSource1": "#celebration/AudioSource"}]})
    panel("successpanel", "SuccessPanel", "Mission complete", [("next", "Next", gm, "OnNext", "NEXT"),
                                                              ("successrestart", "Restart", gm, "OnRestart", "AGAIN"),
                                                              ("successhome", "Home", gm, "OnMainMenu", "HOME")])
    # What the win paid and opened, written when the panel shows.
    add({"id": "successpay", "name": "Pay", "parent": "#successpanel",
         "components": [rt((0.5, 0.5), (0, 40), (900, 70)),
                        {"type": "Text", "text": "", "fontSize": 36, "color": [1, 0.85, 0.3, 1], "alignment": "MiddleCenter",
                         "raycastTarget": False},
                        {"type": "SuccessPay"}]})
    panel("failpanel", "FailPanel", "Mission failed", [("failrestart", "Restart", gm, "OnRestart", "RETRY"),
                                                      ("failhome", "Home", gm, "OnMainMenu", "HOME")])
    panel("playerfailpanel", "PlayerFailPanel", "You are down", [("revive", "Revive", "#player/HealthManager", "Revive", "REVIVE"),
                                                                ("playerfailrestart", "Restart", gm, "againrestart", "RETRY")])
    add({"id": "waitingpanel", "name": "WaitingPanel", "active": False, "parent": "#panels",
         "components": [rt(stretch=True), {"type": "Image", "color": [0, 0, 0, 0.7]}]})


def generate(plan):
    city = City(plan)
    missions = Missions(city, plan)
    # Targets first, so that parked cars keep clear of them.
    city.reserved.append((plan["player"]["position"][0], plan["player"]["position"][2], 8))
    missions.build()
    city.keep_clear = [(x, z) for x, z, _ in city.reserved]
    targets = city.objects
    city.objects = []
    frame_objects(city, plan, missions)
    head = city.objects
    city.objects = []
    city.ground()
    city.developer_doors()
    city.blocks()
    city.street_lights()
    city.parked_cars()
    city.street_furniture()
    world = city.objects
    screens(city)
    ui = city.objects[len(world):]
    objects = head + world + targets + ui
    return {"render": {"skybox": "material:sky_day"},
            "navigation": {"agentRadius": 0.35, "cellSize": 0.4, "cellHeight": 0.25},
            "objects": objects}


PLAYER_HEALTH = {0: 500, 1: 500, 2: 400, 3: 350, 4: 300, 5: 200, 6: 150, 7: 120, 8: 100, 9: 100}  # the level roster


def mission_table(plan):
    """The README's table of the fifteen missions."""
    rows = ["| level | mission | statement | objectives | thugs (health, s between swings, sight m, speed m/s) | player health |",
            "|---|---|---|---|---|---|"]
    for level, m in enumerate(plan["missions"]):
        parts, thugs = [], 0
        for o in m["objectives"]:
            t = o["type"]
            if t == "kill":
                parts.append(f"kill {o['count']}")
                thugs += o["count"]
            elif t == "Destroy":
                parts.append(f"defuse {o['count']}")
            elif t == "rescue":
                parts.append("free 1")
            else:
                parts.append("secure 1")
        hp, delay, sight, speed = plan["enemy"][level]
        health = PLAYER_HEALTH.get(level, plan["player"]["scene_health"])
        rows.append(f"| {level} | {m['name']} | {m['statement']} | {', '.join(parts)} | "
                    f"{thugs} ({hp}, {delay}, {sight}, {speed}) | {health} |")
    return "\n".join(rows) + "\n"


def dump(scene):
    # One object per line: diffs of a regenerated city stay readable.
    lines = ["{", f'  "render": {json.dumps(scene["render"])},', f'  "navigation": {json.dumps(scene["navigation"])},',
             '  "objects": [']
    objs = scene["objects"]
    for i, o in enumerate(objs):
        lines.append("    " + json.dumps(o, separators=(", ", ": ")) + ("," if i + 1 < len(objs) else ""))
    lines += ["  ]", "}", ""]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--input", default=str(Path(__file__).with_name("city.json")))
    ap.add_argument("--out", default=str(SCENE))
    ap.add_argument("--check", action="store_true", help="fail when the scene file differs from what would be written")
    ap.add_argument("--table", action="store_true", help="print the README's mission table instead")
    ap.add_argument("--check-readme", action="store_true", help="fail when README.md lacks the current mission table")
    a = ap.parse_args()
    plan = json.loads(Path(a.input).read_text())
    if a.table:
        sys.stdout.write(mission_table(plan))
        return 0
    if a.check_readme:
        if mission_table(plan) not in (ROOT / "README.md").read_text():
            print("README.md: the mission table is out of date: paste tools/city/generate_city.py --table", file=sys.stderr)
            return 1
        return 0
    text = dump(generate(plan))
    out = Path(a.out)
    if a.check:
        if not out.exists() or out.read_text() != text:
            print(f"{out} is out of date: run tools/city/generate_city.py", file=sys.stderr)
            return 1
        return 0
    out.write_text(text)
    print(f"wrote {out} ({len(text) // 1024} KiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
