"""Builds the skinned people of the game and writes them as glTF 2.0 with their skins.

Run by hand (an authoring step; the build never needs Blender):
    blender -b -t 1 --factory-startup --python tools/characters/make_bodies.py

(one thread: Blender's threaded steps may order floating-point sums differently).

For each body variant: a skeleton of points with radii becomes a smooth body
(skin modifier, then subdivision), an armature is made from the same joints,
the body is bound to it with automatic weights, and every face gets texture
coordinates in the suit atlas region of the part it belongs to (torso, arms,
hands, head, legs, feet; make_suits.py paints the atlases). Output:
content/meshes/body_<variant>.glb. Same input, same files.

Coordinates: the game's figure space (metres, feet on y = 0, +z forward, the
"L" joints at -x) is Blender's (x, -y, z); the glTF exporter turns Blender's z-up
into glTF's y-up, which the game reads as it is.
"""
import math
import os
import sys

import bpy
from mathutils import Vector

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "meshes")

# Atlas cells (x0, y0, x1, y1) in image fractions, y from the top: make_suits.py paints the same.
CELLS = {
    "torso": (0.0, 0.0, 0.5, 0.5),
    "arms": (0.5, 0.0, 1.0, 0.25),
    "hands": (0.5, 0.25, 0.75, 0.5),
    "head": (0.75, 0.25, 1.0, 0.5),
    "legs": (0.0, 0.5, 0.5, 1.0),
    "feet": (0.5, 0.5, 0.75, 0.75),
}


def game(x, y, z):
    """A point of the game's figure space in Blender's coordinates."""
    return Vector((x, -z, y))


def joints(build):
    """The joints' rest positions, as the game's jointed figure places them for `build`."""
    w = build
    shoulder_x = 0.2 * w + 0.06
    j = {
        "Pelvis": (0, 0.95, 0),
        "Spine": (0, 1.03, 0),
        "Head": (0, 1.55, 0),
    }
    for side, x in (("L", -1), ("R", 1)):
        j["Shoulder" + side] = (x * shoulder_x, 1.49, 0)
        j["Elbow" + side] = (x * shoulder_x, 1.19, 0)
        j["Hip" + side] = (x * 0.1 * w, 0.93, 0)
        j["Knee" + side] = (x * 0.1 * w, 0.48, 0)
    return j


PARENT = {"Spine": "Pelvis", "Head": "Spine", "ShoulderL": "Spine", "ElbowL": "ShoulderL", "ShoulderR": "Spine",
          "ElbowR": "ShoulderR", "HipL": "Pelvis", "KneeL": "HipL", "HipR": "Pelvis", "KneeR": "HipR"}


def skeleton_points(v):
    """The body's skeleton: (name, game position, radius across, radius front-to-back, parent)."""
    w = v["build"]
    t = v["torso"]
    sx = 0.2 * w + 0.06
    pts = [
        ("pelvis", (0, 0.93, 0), 0.15 * t, 0.11 * t, None),
        ("waist", (0, 1.08, 0), 0.135 * t, 0.1 * t, "pelvis"),
        ("chest", (0, 1.3, 0.01), 0.17 * t, 0.115 * t, "waist"),
        ("upper", (0, 1.44, 0), 0.17 * t, 0.1 * t, "chest"),
        ("neck", (0, 1.56, 0), 0.055, 0.055, "upper"),
        ("jaw", (0, 1.63, 0.01), 0.085, 0.09, "neck"),
        ("skull", (0, 1.72, 0), 0.105, 0.115, "jaw"),
        ("crown", (0, 1.8, -0.005), 0.075, 0.08, "skull"),
    ]
    if v["hair"] == "short":
        # A mass of hair over the crown and down the back of the head (painted as hair).
        pts += [("hair", (0, 1.765, -0.03), 0.118, 0.118, "skull"),
                ("nape", (0, 1.67, -0.06), 0.085, 0.07, "hair")]
    for side, x in (("L", -1), ("R", 1)):
        a = v["arm"]
        l = v["leg"]
        pts += [
            ("clav" + side, (x * (sx - 0.09), 1.47, 0), 0.06 * a, 0.06 * a, "upper"),
            ("shoulder" + side, (x * sx, 1.46, 0), 0.058 * a, 0.058 * a, "clav" + side),
            ("elbow" + side, (x * sx, 1.19, 0), 0.044 * a, 0.044 * a, "shoulder" + side),
            ("wrist" + side, (x * sx, 0.92, 0.0), 0.034 * a, 0.03 * a, "elbow" + side),
            ("hand" + side, (x * sx, 0.83, 0.01), 0.04, 0.022, "wrist" + side),
            ("hip" + side, (x * 0.095 * w, 0.86, 0), 0.08 * l, 0.082 * l, "pelvis"),
            ("knee" + side, (x * 0.1 * w, 0.48, 0.01), 0.056 * l, 0.058 * l, "hip" + side),
            ("ankle" + side, (x * 0.1 * w, 0.09, 0), 0.04 * l, 0.042, "knee" + side),
            ("heel" + side, (x * 0.1 * w, 0.04, -0.03), 0.04, 0.04, "ankle" + side),
            ("toe" + side, (x * 0.1 * w, 0.035, 0.15), 0.042, 0.03, "heel" + side),
        ]
    return pts


VARIANTS = {
    # The hero: slim, long-limbed, a masked head.
    "slim": {"build": 1.0, "torso": 1.08, "arm": 1.12, "leg": 1.0, "hair": None, "smooth": 2},
    # Thugs: broad and heavy, shaved heads.
    "heavy": {"build": 1.25, "torso": 1.25, "arm": 1.25, "leg": 1.15, "hair": None, "smooth": 1},
    # People of the city (hostages, clients): in between, with hair.
    "average": {"build": 1.1, "torso": 1.08, "arm": 1.05, "leg": 1.05, "hair": "short", "smooth": 1},
}


def clear_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def make_body(v):
    pts = skeleton_points(v)
    index = {p[0]: i for i, p in enumerate(pts)}
    mesh = bpy.data.meshes.new("body")
    mesh.from_pydata([game(*p[1]) for p in pts], [(index[p[4]], i) for i, p in enumerate(pts) if p[4]], [])
    obj = bpy.data.objects.new("Body", mesh)
    bpy.context.collection.objects.link(obj)
    skin = obj.modifiers.new("Skin", "SKIN")
    skin.use_smooth_shade = True
    skin.branch_smoothing = 0.4
    for i, p in enumerate(pts):
        sv = mesh.skin_vertices[0].data[i]
        sv.radius = (p[2], p[3])
        sv.use_root = p[0] == "pelvis"
    sub = obj.modifiers.new("Subdivision", "SUBSURF")
    # The hero is seen close all game long; the crowd is many and smaller on screen.
    sub.levels = v["smooth"]
    sub.render_levels = v["smooth"]
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.modifier_apply(modifier="Skin")
    bpy.ops.object.modifier_apply(modifier="Subdivision")
    return obj


def make_armature(v):
    arm_data = bpy.data.armatures.new("Skeleton")
    arm = bpy.data.objects.new("Skeleton", arm_data)
    bpy.context.collection.objects.link(arm)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.mode_set(mode="EDIT")
    j = joints(v["build"])
    # Each bone starts at its joint (where the game turns it) and reaches towards what it carries.
    tails = {"Pelvis": (0, 1.03, 0), "Spine": (0, 1.55, 0), "Head": (0, 1.82, 0)}
    for side, x in (("L", -1), ("R", 1)):
        sx = j["Shoulder" + side][0]
        tails["Shoulder" + side] = (sx, 1.19, 0)
        tails["Elbow" + side] = (sx, 0.82, 0)
        tails["Hip" + side] = (j["Hip" + side][0], 0.48, 0)
        tails["Knee" + side] = (j["Knee" + side][0], 0.06, 0)
    bones = {}
    for name in ["Pelvis", "Spine", "Head", "ShoulderL", "ElbowL", "ShoulderR", "ElbowR", "HipL", "KneeL", "HipR",
                 "KneeR"]:
        b = arm_data.edit_bones.new(name)
        b.head = game(*j[name])
        b.tail = game(*tails[name])
        if name in PARENT:
            b.parent = bones[PARENT[name]]
        bones[name] = b
    bpy.ops.object.mode_set(mode="OBJECT")
    return arm


def bind(body, arm):
    bpy.ops.object.select_all(action="DESELECT")
    body.select_set(True)
    arm.select_set(True)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.parent_set(type="ARMATURE_AUTO")
    groups = {g.index: g.name for g in body.vertex_groups}
    missing = [v.index for v in body.data.vertices if not any(g.weight > 0 for g in v.groups)]
    if missing:
        sys.exit("automatic weights left %d vertices unweighted" % len(missing))
    return groups


def part_of(face, body, groups):
    """Which atlas cell a face is painted from: the bone weighing most on it, and its height."""
    totals = {}
    for vi in face.vertices:
        for g in body.data.vertices[vi].groups:
            totals[groups[g.group]] = totals.get(groups[g.group], 0) + g.weight
    bone = max(sorted(totals), key=lambda k: totals[k])
    height = face.center.z
    if bone.startswith("Shoulder") or bone.startswith("Elbow"):
        return ("hands" if height < 0.905 else "arms"), bone[-1]
    if bone.startswith("Hip") or bone.startswith("Knee"):
        return ("feet" if height < 0.1 else "legs"), bone[-1]
    if bone == "Head":
        return "head", ""
    return "torso", ""


def unwrap(body, groups, v):
    """Texture coordinates: around each part's upright axis (front in the middle of its cell,
    the seam at the back), top to bottom; feet seen from above."""
    j = joints(v["build"])
    spans = {"torso": (0.86, 1.58), "arms": (0.9, 1.52), "hands": (0.78, 0.92), "head": (1.54, 1.84),
             "legs": (0.08, 0.9)}
    while body.data.uv_layers:
        body.data.uv_layers.remove(body.data.uv_layers[0])
    uv = body.data.uv_layers.new(name="UVMap")
    for face in body.data.polygons:
        part, side = part_of(face, body, groups)
        x0, y0, x1, y1 = CELLS[part]
        pad = 0.06
        if part in ("arms", "hands"):
            axis = j["Shoulder" + side][0]
        elif part in ("legs", "feet"):
            axis = j["Knee" + side][0]
        else:
            axis = 0.0
        coords = []
        for li in face.loop_indices:
            p = body.data.vertices[body.data.loops[li].vertex_index].co
            gx, gy, gz = p.x, p.z, -p.y  # the game's axes
            if part == "feet":
                s = 0.5 + (gx - axis) / 0.2
                t = 0.5 + (gz - 0.05) / 0.3
            else:
                a = math.atan2(gx - axis, gz)  # 0 in front
                s = 0.5 + a / (2 * math.pi)
                lo, hi = spans[part]
                t = (gy - lo) / (hi - lo)
            coords.append([s, t])
        if part != "feet":
            # A face across the seam at the back: take its far side round to the near one.
            ss = [c[0] for c in coords]
            if max(ss) - min(ss) > 0.5:
                for c in coords:
                    if c[0] < 0.5:
                        c[0] += 1.0
        for li, (s, t) in zip(face.loop_indices, coords):
            s = pad + s * (1 - 2 * pad)
            t = min(max(t, 0.0), 1.0)
            u = x0 + s * (x1 - x0)
            row = y0 + (1 - t) * (y1 - y0)  # from the top of the image
            # The exporter writes 1 - v, and the game uploads images bottom row first and samples
            # them with what the file holds: so the image row from the top is Blender's v itself.
            uv.data[li].uv = (u, row)


def triangulate(body):
    """Triangles made here with a fixed rule, so the exporter has no choice to make."""
    import bmesh
    bm = bmesh.new()
    bm.from_mesh(body.data)
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(body.data)
    bm.free()


def export(name):
    path = os.path.join(OUT, "body_%s.glb" % name)
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_skins=True,
                              export_animations=False, export_materials="NONE", export_yup=True,
                              export_apply=False, export_texcoords=True, export_normals=True,
                              export_colors=False, export_extras=False)
    print("wrote", path)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, v in VARIANTS.items():
        clear_scene()
        body = make_body(v)
        arm = make_armature(v)
        triangulate(body)
        groups = bind(body, arm)
        unwrap(body, groups, v)
        export(name)


main()
