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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_suits import CELLS, FEET_TOP, HANDS_TOP, SPANS  # noqa: E402  (the painter's atlas layout)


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
    """The body's skeleton: (name, game position, radius across, radius front-to-back, parent).
    Between the joints, points of muscle (upper arm, forearm, thigh, calf) so the limbs taper as
    a person's do; the hands are mittens (palm, fingers, a thumb towards the front) and the feet
    are shoes (heel, ball, toe cap)."""
    w = v["build"]
    t = v["torso"]
    sx = 0.2 * w + 0.06
    pts = [
        ("pelvis", (0, 0.93, 0), 0.15 * t, 0.11 * t, None),
        ("waist", (0, 1.08, 0), 0.132 * t, 0.098 * t, "pelvis"),
        ("chest", (0, 1.3, 0.012), 0.168 * t, 0.118 * t, "waist"),
        ("upper", (0, 1.43, 0), 0.158 * t, 0.1 * t, "chest"),
        ("neck", (0, 1.565, 0), 0.05 * v["neck"], 0.052 * v["neck"], "upper"),
        ("jaw", (0, 1.625, 0.014), 0.078 * v["jaw"], 0.085, "neck"),
        ("skull", (0, 1.715, 0), 0.1, 0.112, "jaw"),
        ("crown", (0, 1.79, -0.008), 0.072, 0.078, "skull"),
    ]
    for side, x in (("L", -1), ("R", 1)):
        a = v["arm"]
        l = v["leg"]
        pts += [
            ("clav" + side, (x * (sx - 0.09), 1.46, -0.005), 0.058 * a, 0.058 * a, "upper"),
            ("shoulder" + side, (x * sx, 1.44, 0), 0.064 * a, 0.062 * a, "clav" + side),
            ("bicep" + side, (x * sx, 1.33, 0.004), 0.05 * a, 0.052 * a, "shoulder" + side),
            ("elbow" + side, (x * sx, 1.19, 0), 0.04 * a, 0.04 * a, "bicep" + side),
            ("forearm" + side, (x * sx, 1.1, 0.004), 0.044 * a, 0.042 * a, "elbow" + side),
            ("wrist" + side, (x * sx, 0.93, 0.0), 0.028 * a, 0.026 * a, "forearm" + side),
            ("palm" + side, (x * sx, 0.875, 0.008), 0.027 * a, 0.05 * a, "wrist" + side),
            ("fingers" + side, (x * sx, 0.8, 0.012), 0.021 * a, 0.042 * a, "palm" + side),
            ("thumb" + side, (x * (sx - 0.018), 0.845, 0.06), 0.018 * a, 0.018 * a, "palm" + side),
            ("hip" + side, (x * 0.095 * w, 0.86, 0), 0.082 * l, 0.084 * l, "pelvis"),
            ("thigh" + side, (x * 0.1 * w, 0.7, 0.008), 0.078 * l, 0.082 * l, "hip" + side),
            ("knee" + side, (x * 0.1 * w, 0.48, 0.012), 0.052 * l, 0.054 * l, "thigh" + side),
            ("calf" + side, (x * 0.1 * w, 0.34, -0.008), 0.054 * l, 0.06 * l, "knee" + side),
            ("ankle" + side, (x * 0.1 * w, 0.12, 0), 0.034 * l, 0.036, "calf" + side),
            ("heel" + side, (x * 0.1 * w, 0.05, -0.03), 0.046, 0.05, "ankle" + side),
            ("ball" + side, (x * 0.1 * w, 0.042, 0.075), 0.05, 0.042, "heel" + side),
            ("toe" + side, (x * 0.1 * w, 0.036, 0.145), 0.04, 0.034, "ball" + side),
        ]
    if not v["muscles"]:
        # The crowd is many and small on screen: its limbs go straight from joint to joint.
        drop = {"bicep", "forearm", "thigh", "calf"}
        gone = {p[0]: p[4] for p in pts if p[0].rstrip("LR") in drop}
        def parent(name):
            while name in gone:
                name = gone[name]
            return name
        pts = [(n, at, ra, rb, parent(up) if up else None) for n, at, ra, rb, up in pts if n not in gone]
    return pts


VARIANTS = {
    # The hero: slim, long-limbed, a masked head (no hair).
    "slim": {"build": 1.0, "torso": 1.08, "arm": 1.12, "leg": 1.0, "jaw": 0.95, "neck": 1.2, "hair": None, "ears": False, "muscles": True, "keep": 1.0, "smooth": 2},
    # Thugs: broad and heavy, a square jaw and a flat-topped crew cut.
    "heavy": {"build": 1.25, "torso": 1.25, "arm": 1.25, "leg": 1.15, "jaw": 1.12, "neck": 1.25, "hair": "crew", "ears": True, "muscles": False, "keep": 0.8, "smooth": 1},
    # People of the city (hostages, clients): in between, with a fuller head of hair and a fringe.
    # More of the city's people: slighter, a narrower jaw, the hair in a ponytail.
    "long": {"build": 0.95, "torso": 0.98, "arm": 0.95, "leg": 1.0, "jaw": 0.9, "neck": 0.92, "hair": "tail", "ears": True,
             "muscles": False, "keep": 0.8, "smooth": 1},
    "average": {"build": 1.1, "torso": 1.08, "arm": 1.05, "leg": 1.05, "jaw": 1.0, "neck": 1.05, "hair": "full", "ears": True, "muscles": False, "keep": 0.8, "smooth": 1},
}

# Hair: how far it stands off the scalp (m), how high its line runs at the brow, the temples and
# the nape (m, from the skull's middle), how much it lifts over the crown and where a flat top is cut.
HAIR = {
    "crew": {"off": 0.007, "brow": 0.05, "temple": 0.01, "nape": -0.07, "lift": 0.006, "flat": 0.086},
    "full": {"off": 0.012, "brow": 0.028, "temple": -0.03, "nape": -0.095, "lift": 0.022, "flat": None,
             "quiff": 0.016},
    # Hair drawn back over the crown into a ponytail that hangs behind the head.
    "tail": {"off": 0.01, "brow": 0.04, "temple": -0.02, "nape": -0.085, "lift": 0.014, "flat": None},
}
SKULL = (0, 1.72, -0.006)  # the middle of the head, which the hairline is measured from


def ellipsoid(bm, centre, radii, segments=16, rings=10):
    """A smooth ellipsoid in `bm` (game coordinates in, Blender's out); returns its vertices."""
    import bmesh
    made = bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings, radius=1.0)
    verts = made["verts"]
    for vert in verts:
        x, y, z = vert.co.x, vert.co.z, -vert.co.y  # the sphere in game axes
        vert.co = game(centre[0] + x * radii[0], centre[1] + y * radii[1], centre[2] + z * radii[2])
    return verts


def mesh_object(name, bm, mark):
    """`bm` as an object of its own, smooth, every face marked `mark`, weighted 1 on the head."""
    import bmesh
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    mesh = bpy.data.meshes.new(name)
    bm.to_mesh(mesh)
    bm.free()
    kind = mesh.attributes.new("feature", "INT", "FACE")
    for i, poly in enumerate(mesh.polygons):
        poly.use_smooth = True
        kind.data[i].value = mark
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    obj.vertex_groups.new(name="Head").add(list(range(len(mesh.vertices))), 1.0, "REPLACE")
    return obj


def hair(body, style):
    """A cap of hair that lies on the scalp at a small distance, open below its hairline (lower at
    the back than at the brow), lifted over the crown or cut flat."""
    import bmesh
    h = HAIR[style]
    bm = bmesh.new()
    verts = ellipsoid(bm, SKULL, (0.12, 0.12, 0.13), 14, 10)
    def line(co):
        """How far the hairline is above (+) the point `co` (Blender's coordinates)."""
        dx, dy, dz = co.x - SKULL[0], co.z - SKULL[1], -co.y - SKULL[2]
        back = 0.5 - 0.5 * math.cos(math.atan2(abs(dx), dz))  # 0 at the brow, 1 at the nape
        if back < 0.5:
            at = h["brow"] + (h["temple"] - h["brow"]) * back * 2
        else:
            at = h["temple"] + (h["nape"] - h["temple"]) * (back - 0.5) * 2
        return at - dy
    # Each vertex just below the line slides up its meridian onto it, so the hairline is a smooth
    # curve rather than the sphere's steps; the rest below it goes.
    below = [vert for vert in verts if line(vert.co) > 0]
    moved = {}
    for vert in below:
        above = [e.other_vert(vert) for e in vert.link_edges if line(e.other_vert(vert).co) <= 0]
        if above:
            up = max(above, key=lambda o: o.co.z)
            a, b = line(vert.co), line(up.co)
            moved[vert] = vert.co.lerp(up.co, a / (a - b))
    for vert, co in moved.items():
        vert.co = co
    bmesh.ops.delete(bm, geom=[vert for vert in below if vert not in moved], context="VERTS")
    obj = mesh_object("Hair", bm, 2)
    wrap = obj.modifiers.new("Wrap", "SHRINKWRAP")
    wrap.target = body
    wrap.wrap_method = "NEAREST_SURFACEPOINT"
    wrap.offset = h["off"]
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.modifier_apply(modifier="Wrap")
    for vert in obj.data.vertices:
        gx, gy, gz = vert.co.x, vert.co.z, -vert.co.y
        dy = gy - SKULL[1]
        if dy > 0:
            gy += h["lift"] * min(dy / 0.08, 1.0)
        if h.get("quiff"):
            # A quiff: the hair over the brow swept up and forward, higher on the parting's side.
            dz = gz - SKULL[2]
            over_brow = min(max((dz - 0.03) / 0.07, 0.0), 1.0) * min(max((dy - 0.01) / 0.05, 0.0), 1.0)
            side = 1.0 + 0.35 * min(max(gx / 0.08, -1.0), 1.0)
            gy += h["quiff"] * over_brow * side
            gz += 0.5 * h["quiff"] * over_brow * side
        if h["flat"] is not None:
            gy = min(gy, SKULL[1] + h["flat"])
        vert.co = game(gx, gy, gz)
    return obj


def add_features(body, v):
    """The parts a skin of radii cannot make: a nose, ears and the hair. They are joined into the
    body's mesh and move with the head (weight 1 on its joint); their faces are marked so that the
    unwrap maps them (the hair to its own cell, the rest with the head)."""
    import bmesh
    bm = bmesh.new()
    # The nose: a small rounded wedge on the face, its tip low and forward.
    for vert in ellipsoid(bm, (0, 1.674, 0.086), (0.011, 0.021, 0.014), 6, 5):
        gx, gy, gz = vert.co.x, vert.co.z, -vert.co.y
        if gy < 1.674 and gz > 0.086:
            gz += (1.674 - gy) * 0.25
        vert.co = game(gx, gy, gz)
    if v["ears"]:
        for x in (-1, 1):  # flat ovals on the sides, a little behind the middle of the head
            ellipsoid(bm, (x * 0.086, 1.69, -0.012), (0.008, 0.024, 0.016), 6, 4)
    parts = [mesh_object("Features", bm, 1)]
    if v["hair"]:
        parts.append(hair(body, v["hair"]))
    if v["hair"] == "tail":
        # The ponytail: a tapering drop of hair from the back of the crown, leaning away from the neck.
        bm = bmesh.new()
        for vert in ellipsoid(bm, (0, 1.655, -0.125), (0.032, 0.085, 0.03), 8, 7):
            gx, gy, gz = vert.co.x, vert.co.z, -vert.co.y
            drop = (1.655 - gy) / 0.085  # -1 at its top, 1 at its tip
            gx *= 1.0 - 0.35 * max(drop, 0.0)
            gz -= 0.025 * max(drop, 0.0) ** 2
            vert.co = game(gx, gy, gz)
        parts.append(mesh_object("Tail", bm, 2))
    # Join into the body (the body stays the active object, so its armature binding is kept).
    bpy.ops.object.select_all(action="DESELECT")
    for obj in parts:
        obj.select_set(True)
    body.select_set(True)
    bpy.context.view_layer.objects.active = body
    bpy.ops.object.join()
    return body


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
    if v["keep"] < 1.0:
        # The crowd's bodies give up the faces that the subdivision spent on flat stretches (the
        # same on both sides), so that a face, hands and hair cost no more than the plain body did.
        thin = obj.modifiers.new("Decimate", "DECIMATE")
        thin.decimate_type = "COLLAPSE"
        thin.ratio = v["keep"]
        thin.use_symmetry = True
        thin.symmetry_axis = "X"
        bpy.ops.object.modifier_apply(modifier="Decimate")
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


def part_of(face, body, groups, feature):
    """Which atlas cell a face is painted from: the nose, ears and hair by their mark, the rest by
    the bone weighing most on it, and its height."""
    if feature == 2:
        return "hair", ""
    if feature == 1:
        return "head", ""
    totals = {}
    for vi in face.vertices:
        for g in body.data.vertices[vi].groups:
            totals[groups[g.group]] = totals.get(groups[g.group], 0) + g.weight
    bone = max(sorted(totals), key=lambda k: totals[k])
    height = face.center.z
    if bone.startswith("Shoulder") or bone.startswith("Elbow"):
        return ("hands" if height < HANDS_TOP else "arms"), bone[-1]
    if bone.startswith("Hip") or bone.startswith("Knee"):
        return ("feet" if height < FEET_TOP else "legs"), bone[-1]
    if bone in ("Head", "Spine") and abs(face.center.x) < 0.09:
        # Round the neck the head's cell takes only faces wholly above the neck line (the painter
        # draws that line level in both cells), so no face reaches below the cell's span.
        lowest = min(body.data.vertices[vi].co.z for vi in face.vertices)
        return ("head" if lowest > SPANS["head"][0] + 0.005 else "torso"), ""
    if bone == "Head":
        return "head", ""
    return "torso", ""


def unwrap(body, v):
    """Texture coordinates: around each part's upright axis (front in the middle of its cell,
    the seam at the back), bottom to top over the part's span of heights."""
    j = joints(v["build"])
    groups = {g.index: g.name for g in body.vertex_groups}
    marks = body.data.attributes.get("feature")
    if marks is None:
        sys.exit("the joined features lost their marks")
    while body.data.uv_layers:
        body.data.uv_layers.remove(body.data.uv_layers[0])
    uv = body.data.uv_layers.new(name="UVMap")
    for face in body.data.polygons:
        part, side = part_of(face, body, groups, marks.data[face.index].value)
        x0, y0, x1, y1 = CELLS[part]
        pad = 0.06
        centre_z = 0.0
        if part in ("arms", "hands"):
            axis = j["Shoulder" + side][0]
        elif part in ("legs", "feet"):
            axis = j["Knee" + side][0]
            if part == "feet":
                centre_z = 0.05  # the middle of the shoe, so its toe is its front
        else:
            axis = 0.0
        coords = []
        for li in face.loop_indices:
            p = body.data.vertices[body.data.loops[li].vertex_index].co
            gx, gy, gz = p.x, p.z, -p.y  # the game's axes
            a = math.atan2(gx - axis, gz - centre_z)  # 0 in front
            s = 0.5 + a / (2 * math.pi)
            lo, hi = SPANS[part]
            t = (gy - lo) / (hi - lo)
            coords.append([s, t])
        # A face across the seam at the back: take its far side round to the near one.
        ss = [c[0] for c in coords]
        if max(ss) - min(ss) > 0.5:
            for c in coords:
                if c[0] < 0.5:
                    c[0] += 1.0
        for li, (s, t) in zip(face.loop_indices, coords):
            # A wide face across the seam would reach past the cell's margin into the next cell;
            # it is pinned to the margin's edge instead (the seam is at the back).
            s = min(max(s, -pad / (1 - 2 * pad)), 1 + pad / (1 - 2 * pad))
            s = pad + s * (1 - 2 * pad)
            # Kept a texel and a half inside the cell, so filtering never reaches the next cell.
            t = min(max(t, 0.03), 0.97)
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
    settle(path)
    print("wrote", path)


def settle(path):
    """Makes the file the same every run: the exporter lists the triangles of the small joined
    parts in an order that changes from run to run, and their normals differ in the last bits. Each
    triangle starts at its smallest index (its winding kept), the triangles are sorted, and the
    normals are rounded to 1/16384."""
    import json
    import struct
    with open(path, "rb") as f:
        data = bytearray(f.read())
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_len])
    bin_start = 20 + json_len + 8
    for mesh in doc["meshes"]:
        for prim in mesh["primitives"]:
            acc = doc["accessors"][prim["attributes"]["NORMAL"]]
            view = doc["bufferViews"][acc["bufferView"]]
            at = bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0)
            for i in range(acc["count"] * 3):
                x = struct.unpack_from("<f", data, at + 4 * i)[0]
                struct.pack_into("<f", data, at + 4 * i, round(x * 16384) / 16384 + 0.0)
            acc = doc["accessors"][prim["indices"]]
            view = doc["bufferViews"][acc["bufferView"]]
            at = bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0)
            kind = {5123: "H", 5125: "I"}[acc["componentType"]]
            flat = struct.unpack_from("<%d%s" % (acc["count"], kind), data, at)
            tris = []
            for i in range(0, len(flat), 3):
                tri = flat[i:i + 3]
                k = tri.index(min(tri))
                tris.append(tri[k:] + tri[:k])
            tris.sort()
            struct.pack_into("<%d%s" % (acc["count"], kind), data, at, *[i for tri in tris for i in tri])
    with open(path, "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, v in VARIANTS.items():
        clear_scene()
        body = make_body(v)
        arm = make_armature(v)
        triangulate(body)
        bind(body, arm)
        add_features(body, v)
        unwrap(body, v)
        export(name)


main()
