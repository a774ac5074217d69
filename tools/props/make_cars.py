"""Builds the city's low-poly cars and writes them as glTF 2.0.

    blender -b -t 1 --factory-startup --python tools/props/make_cars.py

content/meshes/car.glb: a hatchback 4.2 m long (along +z), 1.8 m wide, standing
on y = 0, in three parts (sub-meshes, in this order): the painted body, the
glass, the tyres. content/meshes/car_shell.glb: the same body and glass without
tyres, for the garage's car, whose wheels are objects of their own (they are
changed in a side job). The game gives each sub-mesh its own material, so one
model takes every paint. Same input, same files.

Three more bodies for the streets, the same size on the ground (4.2 m by 1.8 m,
so the parked cars' colliders fit every one) and the same three parts:
car_sedan.glb (a low three-box saloon), car_van.glb (a tall minibus, windows all
round under a painted roof) and car_pickup.glb (a cab and an open bed). Their
bumpers are in the tyres' dark part and their tyres have fewer sides than the
hatchback's, so each stays near 300 triangles. car_far.glb, car_sedan_far.glb,
car_van_far.glb and car_pickup_far.glb: the same four in about 120 triangles
(no bevels, no bumpers, six-sided tyres), drawn in their place from a distance on.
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


def wheel(bm, x, z, material, ring=14, r=0.35, phase=0.0, inner_cap=True):
    """A tyre: a cylinder across the car (its axis along x), made vertex by vertex, standing on y = 0."""
    w = 0.26
    side = 1 if x > 0 else -1
    inner_x, outer_x = x - side * w * 0.5, x + side * w * 0.5
    inner, outer = [], []
    for i in range(ring):
        a = 2 * math.pi * (i + phase) / ring
        y, dz = r + r * math.cos(a), r * math.sin(a)
        inner.append(bm.verts.new(game(inner_x, y, z + dz)))
        outer.append(bm.verts.new(game(outer_x, y, z + dz)))
    faces = [bm.faces.new(inner)] if inner_cap else []
    faces.append(bm.faces.new(list(reversed(outer))))
    for i in range(ring):
        j = (i + 1) % ring
        faces.append(bm.faces.new([inner[i], outer[i], outer[j], inner[j]]))
    for f in faces:
        f.material_index = material


def new_car(name):
    """An empty mesh object with the car's three material slots, in a fresh file."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    mesh = bpy.data.meshes.new(name)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.collection.objects.link(obj)
    for m in ("paint", "glass", "tyre"):
        obj.data.materials.append(bpy.data.materials.new(m))
    return obj, mesh


def round_edges(obj):
    """Rounded edges on what the mesh holds so far: a bevel, flat-shaded like the rest of the city."""
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    bevel = obj.modifiers.new("Bevel", "BEVEL")
    bevel.width = 0.04
    bevel.segments = 1
    bevel.limit_method = "ANGLE"
    bpy.ops.object.modifier_apply(modifier="Bevel")


def write(name):
    path = os.path.join(OUT, name + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_materials="EXPORT",
                              export_texcoords=True, export_normals=True, export_colors=False, export_extras=False,
                              export_yup=True, export_apply=False, export_animations=False)
    print("wrote", path)


def build(name, with_wheels):
    obj, mesh = new_car(name)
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
    round_edges(obj)
    bm = bmesh.new()
    bm.from_mesh(mesh)
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(mesh)
    bm.free()
    write(name)


def slab(bm, z0, z1, y0, y1, half_width, material):
    """A box along the car: from z0 to z1, y0 to y1, across the full half width."""
    return extrude(bm, [(z0, y0), (z1, y0), (z1, y1), (z0, y1)], half_width, material)


# Street bodies: profiles of the painted body and of the glass cabin (z forward, y up, counter-clockwise),
# painted roof slabs (z0, z1, y0, y1) and the wheels' z.
STREET = {
    "car_sedan": {
        "body": [(-2.12, 0.3), (2.12, 0.3), (2.14, 0.58), (2.0, 0.74), (0.95, 0.82), (-1.35, 0.86), (-2.1, 0.82),
                 (-2.14, 0.58)],
        "cabin": [(-1.3, 0.84), (0.95, 0.8), (0.3, 1.3), (-0.75, 1.33), (-1.5, 0.9)],
        "cabin_half": 0.79, "roof": [], "wheels": (1.35, -1.3), "bed": None},
    "car_van": {
        "body": [(-2.1, 0.3), (2.1, 0.3), (2.12, 0.7), (1.85, 1.0), (-2.1, 1.02)],
        "cabin": [(-2.05, 0.98), (1.85, 0.98), (1.2, 1.78), (-2.05, 1.8)],
        "cabin_half": 0.86, "roof": [(-2.08, 1.22, 1.78, 1.9)], "wheels": (1.4, -1.35), "bed": None},
    "car_pickup": {
        "body": [(-2.1, 0.34), (2.1, 0.34), (2.12, 0.7), (1.95, 0.92), (0.75, 0.98), (-2.1, 0.98)],
        "cabin": [(-0.55, 0.96), (0.8, 0.96), (0.25, 1.58), (-0.5, 1.6)],
        "cabin_half": 0.84, "roof": [(-0.55, 0.3, 1.58, 1.66)], "wheels": (1.35, -1.35), "bed": (-2.02, -0.62)},
}


def body_and_cabin(bm, body, cabin, cabin_half, roof):
    """The painted body's outline, the glass cabin on it and the roof slabs over the cabin."""
    extrude(bm, body, 0.9, 0)
    extrude(bm, cabin, cabin_half, 1)
    for z0, z1, y0, y1 in roof:
        slab(bm, z0, z1, y0, y1, cabin_half + 0.02, 0)


def build_street(name, shape):
    obj, mesh = new_car(name)
    bm = bmesh.new()
    body_and_cabin(bm, shape["body"], shape["cabin"], shape["cabin_half"], shape["roof"])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bm.to_mesh(mesh)
    bm.free()
    round_edges(obj)
    # Bumpers, the bed's floor and the tyres after the bevel: they stay plain.
    bm = bmesh.new()
    bm.from_mesh(mesh)
    front, rear = shape["wheels"]
    slab(bm, 2.04, 2.2, 0.3, 0.5, 0.88, 2)
    slab(bm, -2.2, -2.04, 0.3, 0.5, 0.88, 2)
    if shape["bed"]:
        z0, z1 = shape["bed"]
        slab(bm, z0, z1, 0.98, 1.0, 0.8, 2)
    for x in (-0.9, 0.9):
        for z in (front, rear):
            wheel(bm, x, z, 2, ring=10, r=0.34, phase=0.5)  # fewer sides than the hatchback's
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(mesh)
    print(name, len(bm.faces), "triangles")
    bm.free()
    write(name)


def build_far(name, body, cabin, cabin_half, roof, wheels):
    """A far model: the body's outline without bevels or bumpers, six-sided tyres open on the inside,
    about 120 triangles. The city draws it in place of the near one from a distance on."""
    obj, mesh = new_car(name)
    bm = bmesh.new()
    body_and_cabin(bm, body, cabin, cabin_half, roof)
    for x in (-0.9, 0.9):
        for z in wheels:
            wheel(bm, x, z, 2, ring=6, r=0.34, inner_cap=False)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    bmesh.ops.triangulate(bm, faces=bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
    bm.to_mesh(mesh)
    print(name, len(bm.faces), "triangles")
    bm.free()
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)
    write(name)


os.makedirs(OUT, exist_ok=True)
build("car", True)
build("car_shell", False)
for street_name, street_shape in STREET.items():
    build_street(street_name, street_shape)
build_far("car_far", BODY, CABIN, 0.8, [], (1.3, -1.3))
for street_name, street_shape in STREET.items():
    build_far(street_name + "_far", street_shape["body"], street_shape["cabin"], street_shape["cabin_half"],
              street_shape["roof"], street_shape["wheels"])
