"""Builds the side-job places' shop signs (raised letters on a backing board) and writes them as glTF 2.0.

    blender -b -t 1 --factory-startup --python tools/places/make_signs.py

content/meshes/sign_<name>.glb: the words in Blender's own font, extruded 6 cm, centred on x = 0 and
y = 0, read from -z: their faces at z = 0, a board 4 cm thick behind them (its back at z = 0.1, to be set
against a wall whose face looks towards -z). Two sub-meshes,
in this order: the letters, the board, so the letters can glow at night while the board stays matt.
Sizes are metres. Same input, same files.
"""
import os

import bmesh
import bpy
from mathutils import Vector

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "content", "meshes")

# name: (words, letter height, board margin)
SIGNS = {
    "showroom": ("SKYROPE MOTORS", 0.9, 0.25),
    "garage": ("GARAGE & SERVICE", 0.7, 0.2),
    "pet_yard": ("PET YARD", 0.45, 0.12),
}
DEPTH = 0.06
BOARD = 0.04


def letters(words, height):
    """The words as one mesh object, in game axes: x right, y up, the faces towards -z."""
    curve = bpy.data.curves.new("words", "FONT")
    curve.body = words
    curve.size = height / 0.72  # the default font's capitals stand about 0.72 of its size
    curve.extrude = DEPTH / 2
    curve.align_x = "CENTER"
    curve.align_y = "CENTER"
    curve.resolution_u = 3
    obj = bpy.data.objects.new("words", curve)
    bpy.context.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bpy.ops.object.convert(target="MESH")
    return bpy.context.view_layer.objects.active


def build(name, words, height, margin):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    obj = letters(words, height)
    obj.name = "sign_" + name
    mesh = obj.data
    mesh.materials.clear()
    for m in ("letters", "board"):
        mesh.materials.append(bpy.data.materials.new(m))
    bm = bmesh.new()
    bm.from_mesh(mesh)
    for f in bm.faces:
        f.material_index = 0
    # Blender's text lies in its x-y plane facing +z (Blender's up): stand it up with its face towards +y,
    # which the exporter's y-up turns into the game's -z. Swapping two axes mirrors the faces' winding:
    # turned back after.
    xs = [v.co.x for v in bm.verts]
    ys = [v.co.y for v in bm.verts]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    for v in bm.verts:
        x, y, z = v.co.x - cx, v.co.y - cy, v.co.z
        v.co = Vector((x, z - DEPTH / 2, y))
    bmesh.ops.reverse_faces(bm, faces=bm.faces[:])
    half_w = (max(xs) - min(xs)) / 2 + margin
    half_h = (max(ys) - min(ys)) / 2 + margin
    back = bmesh.ops.create_cube(bm, size=1.0)["verts"]
    for v in back:
        v.co = Vector((v.co.x * 2 * half_w, -DEPTH - BOARD / 2 + v.co.y * BOARD, v.co.z * 2 * half_h))
    faces = {f for v in back for f in v.link_faces}
    for f in faces:
        f.material_index = 1
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(mesh)
    bm.free()
    for o in bpy.context.view_layer.objects:
        o.select_set(o == obj)
    path = os.path.join(OUT, "sign_%s.glb" % name)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_materials="EXPORT",
                              export_texcoords=True, export_normals=True, export_colors=False, export_extras=False,
                              export_yup=True, export_apply=False, export_animations=False)
    print("wrote", path, "%.2f x %.2f m" % (2 * half_w, 2 * half_h))


os.makedirs(OUT, exist_ok=True)
for sign, (text, size, edge) in SIGNS.items():
    build(sign, text, size, edge)
