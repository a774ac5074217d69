"""Builds the pet yard's dog and writes it as glTF 2.0.

    blender -b -t 1 --factory-startup --python tools/places/make_dog.py

content/meshes/dog.glb: a low-poly dog about 0.75 m long and 0.6 m tall at the head, standing on
y = 0 and facing +z, in two parts (sub-meshes, in this order): the coat, and the nose, eyes and ears
(dark). Made from a skeleton of points with radii: Blender's skin modifier puts a skin round it and
one level of subdivision rounds it. Same input, same file.
"""
import os

import bmesh
import bpy
from mathutils import Vector

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "meshes")


def game(x, y, z):
    """Game axes (x right, y up, z forward) to Blender's (z up), which the exporter turns back."""
    return Vector((x, -z, y))


# The skeleton: points (game axes, metres) with the skin's radius there, and the bones between them.
POINTS = {
    "hip": ((0, 0.42, -0.22), 0.11), "chest": ((0, 0.45, 0.16), 0.13), "neck": ((0, 0.56, 0.27), 0.07),
    "head": ((0, 0.63, 0.33), 0.09), "snout": ((0, 0.6, 0.46), 0.05),
    "tail0": ((0, 0.46, -0.33), 0.035), "tail1": ((0, 0.6, -0.42), 0.025),
}
BONES = [("hip", "chest"), ("chest", "neck"), ("neck", "head"), ("head", "snout"), ("hip", "tail0"),
         ("tail0", "tail1")]
for side, x in (("l", -0.09), ("r", 0.09)):
    for end, z in (("front", 0.16), ("back", -0.2)):
        top = "chest" if end == "front" else "hip"
        POINTS["%s_%s_knee" % (end, side)] = ((x, 0.22, z + 0.01), 0.045)
        POINTS["%s_%s_paw" % (end, side)] = ((x, 0.03, z + 0.03), 0.04)
        BONES += [(top, "%s_%s_knee" % (end, side)), ("%s_%s_knee" % (end, side), "%s_%s_paw" % (end, side))]


def coat():
    mesh = bpy.data.meshes.new("dog")
    names = list(POINTS)
    mesh.from_pydata([game(*POINTS[n][0]) for n in names], [(names.index(a), names.index(b)) for a, b in BONES], [])
    obj = bpy.data.objects.new("dog", mesh)
    bpy.context.collection.objects.link(obj)
    skin = obj.modifiers.new("Skin", "SKIN")
    skin.use_smooth_shade = False
    for i, n in enumerate(names):
        r = POINTS[n][1]
        mesh.skin_vertices[0].data[i].radius = (r, r)
    mesh.skin_vertices[0].data[names.index("hip")].use_root = True
    obj.modifiers.new("Subdivision", "SUBSURF").levels = 1
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.modifier_apply(modifier="Skin")
    bpy.ops.object.modifier_apply(modifier="Subdivision")
    return obj


def dark_parts(bm):
    """The nose, the eyes and the ears: small boxes in the second material."""
    parts = [((0, 0.62, 0.51), (0.05, 0.04, 0.03)), ((-0.045, 0.68, 0.41), (0.025, 0.025, 0.02)),
             ((0.045, 0.68, 0.41), (0.025, 0.025, 0.02)), ((-0.07, 0.72, 0.3), (0.04, 0.1, 0.07)),
             ((0.07, 0.72, 0.3), (0.04, 0.1, 0.07))]
    for (x, y, z), (sx, sy, sz) in parts:
        verts = bmesh.ops.create_cube(bm, size=1.0)["verts"]
        for v in verts:
            v.co = game(x + v.co.x * sx, y + v.co.z * sy, z - v.co.y * sz)
        for f in {f for v in verts for f in v.link_faces}:
            f.material_index = 1


def build():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    obj = coat()
    for m in ("coat", "dark"):
        obj.data.materials.append(bpy.data.materials.new(m))
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    for f in bm.faces:
        f.material_index = 0
    dark_parts(bm)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(obj.data)
    bm.free()
    path = os.path.join(OUT, "dog.glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_materials="EXPORT",
                              export_texcoords=True, export_normals=True, export_colors=False, export_extras=False,
                              export_yup=True, export_apply=False, export_animations=False)
    print("wrote", path, len(obj.data.polygons), "faces")


os.makedirs(OUT, exist_ok=True)
build()
