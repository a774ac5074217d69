"""Builds the city's street furniture and writes it as glTF 2.0 into content/meshes/.

    blender -b -t 1 --factory-startup --python tools/props/make_props.py

Every model stands on y = 0 at its origin and faces +z (a bench's seat, a street
light's arm). Sub-meshes follow the material slots below, in order, so the city
generator names one material per slot. They are low-poly and flat-shaded like
the cars, a few hundred triangles at most, so a street full of them stays
cheap on a phone's GPU; props of one model and material draw as one instanced
batch. Same input, same files.

street_light.glb        pole, arm and head housing (metal), the lamp's lens (lens)
street_light_glow.glb   the lens alone, a hair larger: drawn glowing over it by night
bench.glb               slats (wood), legs and arm rests (metal)
bin.glb                 the bin (paint), its rim and post (metal)
tree_round.glb          trunk (bark), a round leafy crown (leaves)
tree_tall.glb           trunk (bark), a tall crown in two lumps (leaves)
tree_pine.glb           trunk (bark), three stacked cones (needles)
railing.glb             a 2.4 m kerb railing: posts, rails and bars (metal)
tree_round_far.glb, tree_tall_far.glb, tree_pine_far.glb, street_light_far.glb
                        far models of the trees and the street light, 20 to 30 triangles
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lowpoly as lp  # noqa: E402

LAMP_HEIGHT = 5.4   # top of the pole
LAMP_REACH = 1.3    # the arm's reach from the pole to the lens' centre
LENS = (0.42, 0.05, 0.26)


def street_light():
    obj, bm = lp.start("street_light", ["metal", "lens"])
    lp.frustum(bm, (0, 0, 0), 0.45, 0.17, 0.14, 8, 0)             # a foot
    lp.frustum(bm, (0, 0.45, 0), LAMP_HEIGHT - 0.45, 0.085, 0.06, 8, 0)
    # The arm rises a little from the pole top to the head.
    lp.beam(bm, (0, LAMP_HEIGHT - 0.25, 0), (0, LAMP_HEIGHT - 0.05, LAMP_REACH - 0.1), 0.07, 0)
    lp.beam(bm, (0, LAMP_HEIGHT - 0.7, 0), (0, LAMP_HEIGHT - 0.22, 0.7), 0.045, 0)  # a strut under it
    head_y = LAMP_HEIGHT - 0.05
    lp.box(bm, (0, head_y, LAMP_REACH), (0.5, 0.14, 0.34), 0, bottom=False)
    lp.box(bm, (0, head_y - 0.07 - LENS[1] / 2, LAMP_REACH), LENS, 1, top=False, bottom=True)
    lp.finish(obj, bm, "street_light")


def street_light_glow():
    obj, bm = lp.start("street_light_glow", ["glow"])
    head_y = LAMP_HEIGHT - 0.05
    lp.box(bm, (0, head_y - 0.07 - LENS[1] / 2 - 0.005, LAMP_REACH), (LENS[0] + 0.02, LENS[1], LENS[2] + 0.02), 0,
           top=False, bottom=True)
    lp.finish(obj, bm, "street_light_glow")


def bench():
    obj, bm = lp.start("bench", ["wood", "metal"])
    length = 1.7
    for k, z in enumerate((-0.17, -0.03, 0.11)):                 # seat slats at 0.45 m
        lp.box(bm, (0, 0.45, z), (length, 0.04, 0.12), 0)
    for y in (0.62, 0.78):                                      # two back slats, leaning back
        lp.box(bm, (0, y, -0.25 - (y - 0.45) * 0.18), (length, 0.11, 0.035), 0)
    for x in (-0.7, 0.7):
        lp.beam(bm, (x, 0, 0.15), (x, 0.43, 0.12), 0.05, 1, caps=False)      # front leg
        lp.beam(bm, (x, 0, -0.2), (x, 0.85, -0.31), 0.05, 1, caps=False)     # back leg and back support
        lp.beam(bm, (x, 0.64, -0.26), (x, 0.64, 0.12), 0.04, 1)              # arm rest
    lp.finish(obj, bm, "bench")


def litter_bin():
    obj, bm = lp.start("bin", ["paint", "metal"])
    lp.frustum(bm, (0, 0.12, 0), 0.72, 0.2, 0.23, 8, 0, top=False, bottom=True, phase=0.5)
    lp.frustum(bm, (0, 0.84, 0), 0.05, 0.245, 0.245, 8, 1, top=False, phase=0.5)   # rim
    lp.frustum(bm, (0, 0.80, 0), 0.0, 0.2, 0.2, 8, 1, phase=0.5)                    # the dark opening
    lp.frustum(bm, (0, 0.0, 0), 0.12, 0.12, 0.12, 6, 1)                             # foot
    lp.finish(obj, bm, "bin")


def trunk(bm, height, material, sides=6):
    lp.frustum(bm, (0, 0, 0), height, 0.14, 0.08, sides, material, top=False)  # its top is in the crown


def tree_round():
    obj, bm = lp.start("tree_round", ["bark", "leaves"])
    trunk(bm, 2.6, 0)
    lp.blob(bm, (0, 3.2, 0), (1.15, 1.05, 1.15), 1, seed=1.0)
    lp.finish(obj, bm, "tree_round")


def tree_tall():
    obj, bm = lp.start("tree_tall", ["bark", "leaves"])
    trunk(bm, 2.4, 0)
    lp.blob(bm, (0, 3.0, 0.05), (0.95, 0.95, 0.95), 1, seed=2.0, wobble=0.16, sides=6)
    lp.blob(bm, (0.12, 4.1, -0.08), (0.72, 1.0, 0.72), 1, seed=3.5, wobble=0.16, sides=6)
    lp.finish(obj, bm, "tree_tall")


def tree_pine():
    obj, bm = lp.start("tree_pine", ["bark", "needles"])
    trunk(bm, 1.4, 0)
    for k, (y, r, h) in enumerate(((1.0, 1.05, 1.7), (1.9, 0.85, 1.5), (2.8, 0.6, 1.4))):
        lp.frustum(bm, (0, y, 0), h, r, 0.0, 7, 1, bottom=True, phase=0.5 * k)
    lp.finish(obj, bm, "tree_pine")


# Far models: the same outline in a fraction of the triangles, drawn in place of the near ones
# from a distance on (the city sets where), with the same material slots.
def tree_round_far():
    obj, bm = lp.start("tree_round_far", ["bark", "leaves"])
    trunk(bm, 2.6, 0, sides=4)
    lp.blob(bm, (0, 3.2, 0), (1.15, 1.05, 1.15), 1, seed=1.0, sides=5, rings=3)
    lp.finish(obj, bm, "tree_round_far")


def tree_tall_far():
    obj, bm = lp.start("tree_tall_far", ["bark", "leaves"])
    trunk(bm, 2.4, 0, sides=4)
    lp.blob(bm, (0.05, 3.5, 0), (0.9, 1.55, 0.9), 1, seed=2.0, sides=5, rings=3)
    lp.finish(obj, bm, "tree_tall_far")


def tree_pine_far():
    obj, bm = lp.start("tree_pine_far", ["bark", "needles"])
    trunk(bm, 1.4, 0, sides=4)
    lp.frustum(bm, (0, 1.0, 0), 3.2, 1.05, 0.0, 5, 1, bottom=True)
    lp.finish(obj, bm, "tree_pine_far")


def street_light_far():
    obj, bm = lp.start("street_light_far", ["metal"])
    lp.frustum(bm, (0, 0, 0), LAMP_HEIGHT, 0.1, 0.06, 4, 0, top=False, phase=0.5)
    lp.beam(bm, (0, LAMP_HEIGHT - 0.25, 0), (0, LAMP_HEIGHT - 0.05, LAMP_REACH - 0.1), 0.07, 0, caps=False)
    lp.box(bm, (0, LAMP_HEIGHT - 0.05, LAMP_REACH), (0.5, 0.14, 0.34), 0, bottom=True)
    lp.finish(obj, bm, "street_light_far")


def railing():
    obj, bm = lp.start("railing", ["metal"])
    length, height = 2.4, 0.95
    for x in (-length / 2, length / 2):
        lp.box(bm, (x, height / 2, 0), (0.06, height, 0.06), 0)
    lp.box(bm, (0, height - 0.03, 0), (length, 0.05, 0.05), 0, bottom=True)
    lp.box(bm, (0, 0.18, 0), (length, 0.04, 0.04), 0, bottom=True)
    for k in range(1, 8):
        x = -length / 2 + k * length / 8
        lp.beam(bm, (x, 0.2, 0), (x, height - 0.05, 0), 0.025, 0, caps=False)
    lp.finish(obj, bm, "railing")


street_light()
street_light_glow()
bench()
litter_bin()
tree_round()
tree_tall()
tree_pine()
tree_round_far()
tree_tall_far()
tree_pine_far()
street_light_far()
railing()
