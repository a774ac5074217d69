"""Builds the city's low-poly cars and writes them as glTF 2.0.

    blender -b -t 1 --factory-startup --python tools/props/make_cars.py

content/meshes/car.glb: a hatchback 4.2 m long (along +z), 1.8 m wide, standing
on y = 0, in three parts (sub-meshes, in this order): the painted body, the
glass, the tyres. content/meshes/car_shell.glb: the same body and glass without
tyres, for the garage's car, whose wheels are objects of their own (they are
changed in a side job). The game gives each sub-mesh its own material, so one
model takes every paint. Same input, same files.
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


# Side profiles (z forward, y up), counter-clockwise.
BODY = [(-2.1, 0.3), (2.1, 0.3), (2.12, 0.62), (1.95, 0.82), (1.05, 0.92), (-1.75, 0.95), (-2.08, 0.88), (-2.12, 0.55)]
CABIN = [(-1.7, 0.9), (0.95, 0.9), (0.35, 1.42), (-1.45, 1.45), (-1.72, 1.2)]
WHEELS = [(-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3), (0.9, -1.3)]


def extrude(bm, profile, half_width, material):
    left = [bm.verts.new(game(-half_width, y, z)) for z, y in profile]
    right = [bm.verts.new(game(half_width, y, z)) for z, y in profile]
    faces = [bm.faces.new(list(reversed(left))), bm.faces.new(right)]
    n = len(profile)
    for i in range(n):
        j = (i + 1) % n
        faces.append(bm.faces.new([left[i], left[j], right[j], right[i]]))
    for f in faces:
        f.material_index = material
    return faces


def wheel(bm, x, z, material):
    """A tyre: a cylinder across the car (its axis along x), made vertex by vertex."""
    ring, r, w = 14, 0.35, 0.26
    side = 1 if x > 0 else -1
    inner_x, outer_x = x - side * w * 0.5, x + side * w * 0.5
    inner, outer = [], []
    for i in range(ring):
        a = 2 * math.pi * i / ring
        y, dz = 0.35 + r * math.cos(a), r * math.sin(a)
        inner.append(bm.verts.new(game(inner_x, y, z + dz)))
        outer.append(bm.verts.new(game(outer_x, y, z + dz)))
    faces = [bm.faces.new(inner), bm.faces.new(list(reversed(outer)))]
    for i in range(ring):
        j = (i + 1) % ring
        faces.append(bm.faces.new([inner[i], outer[i], outer[j], inner[j]]))
    for f in faces:
        f.material_index = material


def build(name, with_wheels):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    mesh = bpy.data.meshes.new(name)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    for m in ("paint", "glass", "tyre"):
        obj.data.materials.append(bpy.data.materials.new(m))
    bm = bmesh.new()
    extrude(bm, BODY, 0.9, 0)
    extrude(bm, CABIN, 0.8, 1)
    if with_wheels:
        for x, z in WHEELS:
            wheel(bm, x, z, 2)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(mesh)
    bm.free()
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    # Rounded edges on the body and cabin: a bevel, flat-shaded like the rest of the city.
    bevel = obj.modifiers.new("Bevel", "BEVEL")
    bevel.width = 0.04
    bevel.segments = 1
    bevel.limit_method = "ANGLE"
    bpy.ops.object.modifier_apply(modifier="Bevel")
    bm = bmesh.new()
    bm.from_mesh(mesh)
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(mesh)
    bm.free()
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_materials="EXPORT",
                              export_texcoords=True, export_normals=True, export_colors=False, export_extras=False,
                              export_yup=True, export_apply=False, export_animations=False)
    print("wrote", path)


os.makedirs(OUT, exist_ok=True)
build("car", True)
build("car_shell", False)
