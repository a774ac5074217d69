"""Small bmesh builders shared by the prop generators (run inside Blender).

Coordinates are the game's: x right, y up, z forward, metres; `game` turns them
into Blender's z-up frame, which the glTF exporter turns back. Every builder
adds flat-shaded faces with a material slot index, so one mesh object holds a
whole prop and exports as one glTF mesh with a primitive per material.
"""
import math
import os

import bmesh
import bpy
from mathutils import Vector

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "meshes")


def game(x, y, z):
    return Vector((x, -z, y))


def _tag(faces, material):
    for f in faces:
        f.material_index = material
    return faces


def box(bm, centre, size, material, top=True, bottom=False):
    """An axis-aligned box; the bottom face is left out by default (props stand on the ground)."""
    cx, cy, cz = centre
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    v = [bm.verts.new(game(cx + sx * hx, cy + sy * hy, cz + sz * hz))
         for sy in (-1, 1) for sz in (-1, 1) for sx in (-1, 1)]
    # v index: (sy, sz, sx) -> bottom ring 0..3, top ring 4..7
    b0, b1, b2, b3 = v[0], v[1], v[3], v[2]
    t0, t1, t2, t3 = v[4], v[5], v[7], v[6]
    faces = [bm.faces.new([b0, t0, t1, b1]), bm.faces.new([b1, t1, t2, b2]),
             bm.faces.new([b2, t2, t3, b3]), bm.faces.new([b3, t3, t0, b0])]
    if top:
        faces.append(bm.faces.new([t3, t2, t1, t0]))
    if bottom:
        faces.append(bm.faces.new([b0, b1, b2, b3]))
    return _tag(faces, material)


def frustum(bm, base, height, r0, r1, segments, material, top=True, bottom=False, phase=0.0):
    """An upright prism or cone frustum on `base` (x, y, z): radius r0 at the bottom, r1 at the top."""
    bx, by, bz = base
    low, high = [], []
    for i in range(segments):
        a = 2 * math.pi * (i + phase) / segments
        c, s = math.cos(a), math.sin(a)
        low.append(bm.verts.new(game(bx + r0 * c, by, bz + r0 * s)))
        if r1 > 0:
            high.append(bm.verts.new(game(bx + r1 * c, by + height, bz + r1 * s)))
    faces = []
    if r1 > 0:
        for i in range(segments):
            j = (i + 1) % segments
            faces.append(bm.faces.new([high[i], high[j], low[j], low[i]]))
        if top:
            faces.append(bm.faces.new(list(reversed(high))))
    else:
        apex = bm.verts.new(game(bx, by + height, bz))
        for i in range(segments):
            j = (i + 1) % segments
            faces.append(bm.faces.new([apex, low[j], low[i]]))
    if bottom:
        faces.append(bm.faces.new(low))
    return _tag(faces, material)


def blob(bm, centre, radii, material, seed, wobble=0.12, sides=7, rings=4):
    """A lumpy ellipsoid (a tree's crown): a coarse sphere (`sides` round, `rings` down: 7 and 4 give
    42 triangles) with each vertex pushed in or out a little.

    The push comes from the vertex's own direction, so the same call always gives the same shape."""
    made = bmesh.ops.create_uvsphere(bm, u_segments=sides, v_segments=rings, radius=1.0)
    verts = made["verts"]
    for v in verts:
        d = v.co.normalized()
        n = math.sin(d.x * 7.3 + seed) * math.cos(d.y * 5.1 - seed * 0.7) * math.sin(d.z * 6.7 + seed * 1.3)
        k = 1.0 + wobble * n
        gx, gy, gz = d.x * radii[0] * k, d.z * radii[1] * k, -d.y * radii[2] * k
        v.co = game(centre[0] + gx, centre[1] + gy, centre[2] + gz)
    faces = list(dict.fromkeys(f for v in verts for f in v.link_faces))  # in a fixed order
    return _tag(faces, material)


def beam(bm, a, b, thickness, material, caps=True):
    """A square bar from point a to point b (thin poles, arms, struts); without caps where its ends are hidden."""
    a, b = Vector(a), Vector(b)
    axis = (b - a).normalized()
    helper = Vector((0, 1, 0)) if abs(axis.y) < 0.9 else Vector((1, 0, 0))
    u = axis.cross(helper).normalized() * (thickness / 2)
    w = axis.cross(u).normalized() * (thickness / 2)
    ring_a = [a + u + w, a - u + w, a - u - w, a + u - w]
    ring_b = [b + u + w, b - u + w, b - u - w, b + u - w]
    va = [bm.verts.new(game(*p)) for p in ring_a]
    vb = [bm.verts.new(game(*p)) for p in ring_b]
    faces = []
    for i in range(4):
        j = (i + 1) % 4
        faces.append(bm.faces.new([va[i], va[j], vb[j], vb[i]]))
    if caps:
        faces.append(bm.faces.new(list(reversed(va))))
        faces.append(bm.faces.new(vb))
    return _tag(faces, material)


def start(name, materials):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    mesh = bpy.data.meshes.new(name)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    for m in materials:
        obj.data.materials.append(bpy.data.materials.new(m))
    return obj, bmesh.new()


def finish(obj, bm, name):
    """Triangles, and the model written as content/meshes/<name>.glb. The builders wind every face
    outward themselves (a crown in two crossing lumps would confuse a recalculation of normals)."""
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    # Blender's sphere comes out in a face order that changes from run to run: sorted by place, the
    # same input writes the same file.
    def place(co):
        return tuple(round(c, 5) for c in co)
    def sort(seq, key):
        seq.index_update()
        rank = {e.index: i for i, e in enumerate(sorted(seq, key=key))}
        seq.sort(key=lambda e: rank[e.index])
    sort(bm.verts, lambda v: place(v.co))
    sort(bm.faces, lambda f: (f.material_index, place(f.calc_center_median()), sorted(place(v.co) for v in f.verts)))
    bm.to_mesh(obj.data)
    triangles = len(bm.faces)
    bm.free()
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_materials="EXPORT",
                              export_texcoords=True, export_normals=True, export_colors=False, export_extras=False,
                              export_yup=True, export_apply=False, export_animations=False)
    print("wrote", path, triangles, "triangles")
