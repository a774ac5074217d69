#!/usr/bin/env python3
"""Writes the side-job scenes: content/scenes/Showroom.json, Garage.json and
Missions.json. The scenes are wired by hand through many references (every
chat panel, car and bowl), so they are built here from a few helpers rather
than typed; run it again after changing it and commit what it writes.

    tools/jobs_scenes.py            # writes the three scenes
    tools/jobs_scenes.py --check    # fails when a committed scene is not what it would write
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_doc  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
CHECK = "--check" in sys.argv[1:]
STALE = []


class Scene(scene_doc.Scene):
    def write(self, name, extra=None):
        path = os.path.join(CONTENT, "scenes", name + ".json")
        text = self.text(extra)
        if CHECK:
            with open(path) as committed:
                if committed.read() != text:
                    STALE.append(name)
        else:
            with open(path, "w") as out:
                out.write(text)


ref, call = scene_doc.ref, scene_doc.call


def show(id, on=True):
    """A binding that switches an object on or off."""
    return call(id, "SetActive", on, "Transform")


# ---------------------------------------------------------------- 3D pieces

def look(mesh, *materials, shadows=True):
    c = {"type": "MeshRenderer", "mesh": "mesh:" + mesh, "materials": ["material:" + m for m in materials]}
    if not shadows:
        c["castShadows"] = False
    return c


def box(size=(1, 1, 1), trigger=False):
    c = {"type": "BoxCollider", "size": list(size)}
    if trigger:
        c["isTrigger"] = True
    return c


def solid(s, id, pos, size, material, parent=None):
    """A static box that is drawn and collides (walls, counters)."""
    return s.add(id, parent=parent, pos=pos, scale=size, components=[look("cube", material), box()])


def deco(s, id, pos, size, material, parent=None, rot=None, mesh="cube", shadows=True, collide=False, name=None):
    """A piece of a place's furniture: drawn, and solid only where a player would expect to bump into it."""
    components = [look(mesh, material, shadows=shadows)] + ([box()] if collide else [])
    return s.add(id, name=name, parent=parent, pos=pos, rot=rot, scale=size, components=components)


def point_light(s, id, pos, parent=None, color=(1, 0.95, 0.88, 1), intensity=1.2, range=12):
    return s.add(id, name="Light", parent=parent, pos=pos, components=[
        {"type": "Light", "lightType": "Point", "color": list(color), "intensity": intensity, "range": range}])


def lit_ceiling(s, room, height, centre, size, panels, panel_size, lamps, night, intensity, range):
    """A room's ceiling at `height` with light panels under it, and point lights below those under the
    `night` group: by day the glowing panels are enough (every point light costs each lit pixel on a
    phone's GPU). The ceiling casts no shadow, so the sun still lights the floor as through a glass roof."""
    deco(s, room + "_ceiling", (centre[0], height + 0.05, centre[1]), (size[0], 0.1, size[1]), "ceiling", parent=room,
         shadows=False, name="Ceiling")
    for i, (x, z) in enumerate(panels):
        deco(s, "%s_panel%d" % (room, i), (x, height - 0.03, z), (panel_size[0], 0.04, panel_size[1]), "light_panel",
             parent=room, shadows=False, name="LightPanel")
    for i, (x, z) in enumerate(lamps):
        point_light(s, "%s_light%d" % (room, i), (x, height - 0.7, z), parent=night, intensity=intensity, range=range)


def sign(s, id, name, pos, parent=None, rot=None, scale=None):
    """A shop sign of tools/places/make_signs.py: glowing letters on a dark board."""
    return s.add(id, name="Sign", parent=parent, pos=pos, rot=rot, scale=scale,
                 components=[look("sign_%s.glb" % name, "sign_letters", "sign_board", shadows=False)])


def day_and_night(s, night_lights):
    """The city's sky switch, here for the looks: the place starts at night when the player last chose night
    (in the city), and then the sun is off and `night_lights` come on."""
    s.add("day_night", name="DayAndNight", components=[{
        "type": "SkyboxController", "daySkybox": "material:sky_day", "nightSkybox": "material:sky_night",
        "dirlight": ref("sun"), "streetlight": ref(night_lights), "followsChoice": True}])


def zone(s, id, pos, size, tag=None, components=(), parent=None, name=None, marker=True):
    """A trigger volume the player walks into; drawn as a faint marker on the floor. `marker` False: an area
    that only notices the player leaving it, not a spot to go to, is not drawn."""
    s.add(id, name=name, parent=parent, pos=pos, tag=tag, components=[box(size, True)] + list(components))
    if not marker:
        return id
    # Just above the rooms' floors (their tops at 4 cm), which hid the markers indoors.
    s.add(id + "_mark", name="Marker", parent=id, pos=(0, -pos[1] + 0.05, 0), scale=(size[0], 0.02, size[2]),
          components=[look("cube", "zone_marker", shadows=False)])
    # A solid rim round the see-through fill, so the spot reads without covering the floor.
    w, d, rim = size[0], size[2], 0.12
    for k, (x, z, sx, sz) in enumerate([(0, (d - rim) / 2, w, rim), (0, -(d - rim) / 2, w, rim),
                                        ((w - rim) / 2, 0, rim, d - 2 * rim), (-(w - rim) / 2, 0, rim, d - 2 * rim)]):
        s.add("%s_rim%d" % (id, k), name="Rim", parent=id, pos=(x, -pos[1] + 0.055, z), scale=(sx, 0.02, sz),
              components=[look("cube", "zone_rim", shadows=False)])
    return id


def street_exit(s, pos):
    """The way back out to the city: walking into it loads the gameplay scene."""
    zone(s, "street_exit", pos, (6, 2, 2), name="ToTheStreet", components=[
        {"type": "SceneLink", "scene": "GamePlay 2"},
        {"type": "ZoneEvents", "tag": "Player", "onEnter": [call("street_exit", "Load", comp="SceneLink")]}])


def car(s, id, pos, paint, parent=None, active=True, rot=(0, 0, 0), name=None, model=None):
    """A small car: the low-poly body and glass of tools/props/make_cars.py and four wheels
    of its own (the tyre job changes them); 4.2 m long along its z axis. With a `model` (one of the
    props' glTF cars, tyres included) it is that model alone."""
    s.add(id, name=name or id, parent=parent, pos=pos, rot=rot, active=active)
    if model:
        s.add(id + "_body", name="Body", parent=id, components=[look(model, paint, "car_glass", "tyre")])
        return id
    s.add(id + "_body", name="Body", parent=id, pos=(0, 0, 0), components=[look("car_shell.glb", paint, "car_glass")])
    s.add(id + "_cabin", name="Cabin", parent=id, pos=(0, 1.15, -0.3), scale=(1.6, 0.55, 2.2))
    for i, (x, z) in enumerate([(-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3), (0.9, -1.3)]):
        s.add("%s_wheel%d" % (id, i), name="Wheel%d" % i, parent=id, pos=(x, 0.35, z), rot=(0, 0, 90),
              scale=(0.7, 0.3, 0.7), components=[look("cylinder", "tyre")])
    return id


def player(s, id, pos, rot=(0, 0, 0), extra=(), character=None):
    """The player from the player template, its own on-screen controls
    ("PlayerHUD") included, named as the garage zones know it and with the
    scene's own extra components. The template's ids get the prefix "p_"."""
    with open(os.path.join(CONTENT, "templates", "player.json")) as f:
        objects = copy.deepcopy(json.load(f)["objects"])
    root_id = objects[0]["id"]
    ids = {o["id"]: (id if o["id"] == root_id else "p_" + o["id"]) for o in objects}

    def remap(v):
        if isinstance(v, str) and v.startswith("#"):
            head, _, tail = v[1:].partition("/")
            if head in ids:
                return "#" + ids[head] + ("/" + tail if tail else "")
        if isinstance(v, list):
            return [remap(x) for x in v]
        if isinstance(v, dict):
            return {k: remap(x) for k, x in v.items()}
        return v

    for o in objects:
        o = remap(o)
        comps = o.get("components", [])
        if o["id"] == ids[root_id]:
            for c in comps:
                if c["type"] == "ThirdPersonCharacter" and character:
                    c.update(character)
            if not any(c["type"] == "CharacterLook" for c in comps):
                comps = comps + [figure("hero", "skin", "hero", "hero_suit")]
            comps = comps + list(extra)
        s.add(ids[o["id"]] if o["id"] in ids else o["id"], name="FPS Player" if o["id"] == id else o.get("name"),
              parent=o["parent"][1:] if o.get("parent") else None, pos=pos if o["id"] == id else o.get("position"),
              rot=rot if o["id"] == id else o.get("rotation"), scale=o.get("scale"), active=o.get("active", True),
              tag=o.get("tag"), layer=o.get("layer"), components=comps)
    return id


# The skinned body and its clothes for each look; the figure's part materials stay for the ragdoll.
BODIES = {"hero": ("body_slim", "hero"), "client_a": ("body_average", "client_a_clothes"),
          "client_b": ("body_long", "client_b_clothes"), "client_c": ("body_average", "client_c_clothes")}


def figure(torso, head, arms, legs, build=1.0, height=1.8):
    """A skinned person (a jointed figure where it has no body), posed by the object's animator."""
    look = {"type": "CharacterLook", "torso": "material:" + torso, "head": "material:" + head,
            "arms": "material:" + arms, "legs": "material:" + legs, "build": build, "height": height}
    if torso in BODIES:
        body, suit = BODIES[torso]
        look.update({"body": "mesh:%s.glb" % body, "suit": "material:" + suit})
    return look


def person(s, id, pos, material, rot=(0, 180, 0), active=True, parent=None, name=None):
    s.add(id, name=name or id, parent=parent, pos=pos, rot=rot, active=active,
          components=[figure(material, "skin", material, "client_legs")])
    return id


def lights_and_camera(s, follow, pos, yaw=0):
    # Indoors the camera keeps the view the room was laid out for: the rooms
    # are small, and a camera swinging behind every turn would face the walls.
    s.add("sun", name="Sun", rot=(50, -30, 0), components=[{"type": "Light", "lightType": "Directional",
                                                            "intensity": 1.1}])
    s.add("camera", name="MainCamera", tag="MainCamera", pos=pos,
          components=[{"type": "Camera"}, {"type": "FollowCamera", "target": ref(follow, "Transform"),
                                           "distance": 6, "pitch": 18, "yaw": yaw,
                                           "autoTurnRate": 0}])


# ---------------------------------------------------------------- widgets

def rt(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot or anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def canvas(s, id, order=0, active=True, name=None):
    return s.add(id, name=name, active=active, components=[{"type": "Canvas", "sortingOrder": order},
                                                           rt((0, 0), (0, 0), (0, 0), (0.5, 0.5), (1, 1))])


PANEL = [0.08, 0.1, 0.16, 0.88]
ACCENT = [0.95, 0.62, 0.12, 1]
GOOD = [0.2, 0.62, 0.3, 1]
PAID = [0.5, 0.92, 0.55, 1]  # what a job paid, on a dark panel
BAD = [0.75, 0.2, 0.18, 1]


def panel(s, id, parent, anchor, pos, size, color=PANEL, active=True, name=None, pivot=None):
    return s.add(id, name=name, parent=parent, active=active,
                 components=[rt(anchor, pos, size, pivot), {"type": "Image", "color": color}])


def text(s, id, parent, anchor, pos, size, value, font=26, color=(1, 1, 1, 1), align="MiddleCenter", name=None,
         active=True):
    return s.add(id, name=name, parent=parent, active=active,
                 components=[rt(anchor, pos, size), {"type": "Text", "text": value, "fontSize": font,
                                                     "color": list(color), "alignment": align}])


def button(s, id, parent, anchor, pos, size, label, clicks, color=ACCENT, name=None, active=True, font=26, back=False):
    """`back`: the phone's back key clicks this button while it is the topmost back key on screen."""
    s.add(id, name=name, parent=parent, active=active,
          components=[rt(anchor, pos, size), {"type": "Image", "color": color},
                      {"type": "Button", "onClick": clicks}] + ([{"type": "BackKey"}] if back else []))
    text(s, id + "_label", id, (0.5, 0.5), (0, 0), size, label, font, name="Label")
    return id


# The player's own on-screen controls (the template's HUD): the conversations,
# panels and pet zones hide and show this.
HUD = "p_hud"
# The top of the screen where the banner ad sits (320 x 50 dp at the top right: 100 reference pixels high
# on every screen, since both scale with the screen's height): nothing the player needs goes there.
BANNER_STRIP = 100


def hud_buttons(s, buttons):
    """The scene's own buttons, along the top right of the player's controls, under the banner's strip."""
    for i, (bid, name, label, clicks) in enumerate(buttons):
        button(s, bid, HUD, (1, 1), (-40 - i * 250, -BANNER_STRIP - 20), (230, 70), label, clicks, name=name, font=22)
        s.get(bid)["components"][0]["pivot"] = [1, 1]


def chat_panel(s, id, parent, n, dialog, active):
    """Conversation n's panel along the bottom: its line and the advance control."""
    panel(s, id, parent, (0.5, 0), (0, 40), (980, 190), active=active, name="Chat%d" % n, pivot=(0.5, 0))
    text(s, id + "_line", id, (0.5, 0.5), (-90, 10), (760, 140), "", 30, align="MiddleLeft", name="Line")
    button(s, id + "_next", id, (1, 0), (-30, 30), (150, 70), "Next", [call(dialog, "L%d" % n, comp="textinputdialog")],
           name="Next")
    return id


def dialogue(s, present, zone_pos, client_spots, client_materials, title, choices, loc_text):
    """The conversations of this scene, one `textinputdialog` each on a canvas
    "Conversation<N>" (the first opened by the desk zone), with its own job
    panel "JobPanel<N>". One component per conversation: a conversation that
    rests at its end step keeps its job panel open, so the panel's buttons
    close the conversation's canvas, which ends that. The component drives all
    six conversations; those it does not hold here are wired to hidden
    stand-ins under "OtherDesks", so every reference is set.

    `choices(n)` gives conversation n's job-panel buttons as (label, clicks)."""
    s.add("other_desks", name="OtherDesks", active=False)
    for k in range(1, 7):
        s.add("spare_chat%d" % k, name="Chat%d" % k, parent="other_desks")
        text(s, "spare_chat%d_line" % k, "spare_chat%d" % k, (0.5, 0.5), (0, 0), (10, 10), "", name="Line")
        if k not in present:
            s.add("client%d" % k, name="Client%d" % k, parent="other_desks")
    for i, n in enumerate(present):
        person(s, "client%d" % n, client_spots[i], client_materials[i], name="Client%d" % n)
    for n in present:
        dlg = "conversation%d" % n
        canvas(s, dlg, 5, active=False, name="Conversation%d" % n)
        chat = chat_panel(s, "chat%d" % n, dlg, n, dlg, active=True)
        fields = {"type": "textinputdialog", "DialogueCollider": ref("dialogue_zone"), "Panels": ref("job%d" % n),
                  "LocPanel": ref("loc_panel"), "RFPSPanel": ref(HUD)}
        for k in range(1, 7):
            fields["a%d" % k] = ref((chat if k == n else "spare_chat%d" % k) + "_line", "Text")
            fields["Chat%d" % k] = ref(chat if k == n else "spare_chat%d" % k)
            fields["Character%d" % k] = ref("client%d" % k)
        s.get(dlg)["components"].append(fields)
        job_panel(s, n, title, choices(n))
    zone(s, "dialogue_zone", zone_pos, (3, 2, 3), tag="ShowroomBuy", name="DialogueZone")
    # Walking away from the desk and back serves the next client still waiting there (the desk zone goes
    # off while a client talks, and comes back once the player has left the desk's area).
    zone(s, "desk_area", zone_pos, (8, 2, 8), name="DeskArea", marker=False, components=[
        {"type": "ZoneEvents", "tag": "Player", "onExit": [show("dialogue_zone")]}])
    s.add("desk_queue", name="DeskQueue", active=False, components=[{
        "type": "DeskQueue", "Clients": [ref("client%d" % n) for n in present],
        "Conversations": [ref("conversation%d" % n) for n in present], "NobodyLeft": ref("nobody_left")}])
    canvas(s, "nobody_left", 4, active=False, name="NobodyLeft")
    panel(s, "nobody_box", "nobody_left", (0.5, 1), (0, -130), (560, 64), [0.1, 0.3, 0.55, 0.9], name="Box",
          pivot=(0.5, 1))
    text(s, "nobody_text", "nobody_box", (0.5, 0.5), (0, 0), (540, 56), "Every client has been served", 26,
         name="Text")
    canvas(s, "loc_panel", 4, active=False, name="LocPanel")
    panel(s, "loc_box", "loc_panel", (0.5, 1), (0, -30), (700, 70), [0.1, 0.3, 0.55, 0.9], name="Box",
          pivot=(0.5, 1))
    text(s, "loc_text", "loc_box", (0.5, 0.5), (0, 0), (680, 60), loc_text, 26, name="Text")
    return "conversation%d" % present[0]


def job_panel(s, n, title, choices):
    """Conversation n's job panel: under the banner's strip, narrow enough to leave the stick and the action
    buttons free on a 4:3 tablet, since the controls come back while it is up."""
    jid = "job%d" % n
    pay = CONVERSATION_PAY.get(n)
    below = 44 if pay else 0  # the line that says what the job paid
    canvas(s, jid, 6, active=False, name="JobPanel%d" % n)
    panel(s, jid + "_box", jid, (0.5, 1), (0, -BANNER_STRIP - 10), (356, 96 + below + 74 * len(choices)), name="Box",
          pivot=(0.5, 1))
    text(s, jid + "_title", jid + "_box", (0.5, 1), (0, -40), (340, 50), title, 32, ACCENT, name="Title")
    if pay:
        text(s, jid + "_paid", jid + "_box", (0.5, 1), (0, -84), (340, 36), "", 20, PAID, name="Paid")
        job_pay(s, jid, pay, jid + "_paid")
    for i, (label, clicks) in enumerate(choices):
        button(s, "%s_%d" % (jid, i), jid + "_box", (0.5, 1), (0, -110 - below - 74 * i), (336, 62), label, clicks,
               color=GOOD if i < len(choices) - 1 else ACCENT, name=label.title().replace(" ", ""),
               back=i == len(choices) - 1, font=24)  # the last choice goes back to the floor


def close_talk(n):
    """Closes conversation n and its job panel."""
    return [show("job%d" % n, False), show("conversation%d" % n, False)]


def next_talk(n, following):
    return close_talk(n) + [show("conversation%d" % following)]


def back_to_floor(n, extra=()):
    """Leaving the job panel: the conversation closes and the controls come back."""
    return close_talk(n) + [call("conversation%d" % n, "OnRFps", comp="textinputdialog")] + list(extra)


def price_screen(s, id, title, owner_component, owner, rows, labels_per_car, extra_buttons=(), active=False,
                 parent=None, name=None):
    """A car screen: title, earnings, arrows, the price labels of each car and buy.
    Its own canvas, or a full-screen group under `parent`'s."""
    if parent:
        s.add(id, name=name, parent=parent, components=[rt((0, 0), (0, 0), (0, 0), (0.5, 0.5), (1, 1))])
    else:
        canvas(s, id, 3, active=active, name=name)
    # The bar spans the screen's width less a margin, so a 4:3 tablet keeps the arrows on screen.
    s.add(id + "_bar", name="Bar", parent=id, components=[rt((0, 0), (0, 30), (-60, 230), (0.5, 0), (1, 0)),
                                                          {"type": "Image", "color": PANEL}])
    text(s, id + "_title", id + "_bar", (0, 1), (30, -30), (400, 50), title, 34, ACCENT, align="UpperLeft",
         name="Title")
    text(s, id + "_earn_caption", id + "_bar", (1, 1), (-210, -30), (260, 50), "Earnings $", 28,
         align="UpperRight", name="EarningsCaption")
    text(s, id + "_earn", id + "_bar", (1, 1), (-30, -30), (180, 50), "0", 30, ACCENT, align="UpperLeft",
         name="Earnings")
    button(s, id + "_left", id + "_bar", (0, 0.5), (40, -20), (90, 90), "<",
           [call(owner, "LeftFun", comp=owner_component)], name="Left", font=40)
    button(s, id + "_right", id + "_bar", (1, 0.5), (-40, -20), (90, 90), ">",
           [call(owner, "RightFun", comp=owner_component)], name="Right", font=40)
    kinds = [None, "Selling price", "Offer price"]  # the first label names the car
    label_ids = [[] for _ in range(labels_per_car)]
    for i, row in enumerate(rows):
        for k in range(labels_per_car):
            lid = "%s_price%d_%d" % (id, i, k)
            x = -210 + 210 * k if labels_per_car > 1 else -120
            text(s, lid, id + "_bar", (0.5, 0.5), (x, 20), (200, 44),
                 "%s $%d" % (kinds[k] if k > 0 else row[0], row[1 + k]), 24,
                 name="Price%d%s" % (i + 1, "abc"[k]), active=False)
            label_ids[k].append(ref(lid, "Transform"))
    text(s, id + "_refused", id + "_bar", (0.5, 1), (0, 40), (900, 44), "", 26, ACCENT, name="Refused", active=False)
    s.get(id + "_refused")["components"][0]["pivot"] = [0.5, 0]
    button(s, id + "_buy", id + "_bar", (0.5, 0), (170, 30), (200, 70), "Buy",
           [call(owner, "BuyFun", comp=owner_component)], color=GOOD, name="Buy")
    for bid, name, label, clicks, x in extra_buttons:
        button(s, bid, id + "_bar", (0.5, 0), (x, 30), (200, 70), label, clicks, name=name,
               color=GOOD if x > 0 else ACCENT, back=label in ("Back", "Close"))  # the screen's way out
    return label_ids


# What each finished side job pays into "TotalEarning" (the earnings the cars are bought with), by the
# panel that says it is done: the conversations that sell or wash a car, the tyres and mirror, the parking
# and the pet. Worked through once they pay $1,750, more than the second car on each car screen.
CONVERSATION_PAY = {2: 500, 6: 300}
TYRES_PAY, PARKING_PAY, PET_PAY = 400, 250, 300


def stored_volume(s):
    """The volume stored by the settings, back on the player's sounds as the scene starts."""
    s.add("volume", name="Volume", components=[{"type": "VolumeControl1", "audioSource": ref("player", "AudioSource"),
                                                "audioSource1": ref("player", "AudioSource")}])


def job_pay(s, panel_id, amount, label_id):
    s.get(panel_id)["components"].append({"type": "JobPay", "Amount": amount, "PaidText": ref(label_id, "Text")})


# ---------------------------------------------------------------- Showroom

CHOOSER_CARS = [("Hatchback", 0, "car_white"), ("Coupe", 1500, "car_red"), ("Saloon", 2500, "car_blue"),
                ("Roadster", 4000, "car_yellow"), ("Pickup", 6000, "car_green"), ("Supercar", 9000, "car_black")]
STOCK_CARS = [("City car", 800, "car_white"), ("Estate", 1200, "car_blue"), ("Sports", 2000, "car_red"),
              ("Van", 3000, "car_green")]
# Which of the props' car models each car on a screen is (the rest are the hatchback body and wheels).
CAR_MODELS = {"Saloon": "car_sedan.glb", "Pickup": "car_pickup.glb", "Supercar": "car_sedan.glb",
              "Estate": "car_sedan.glb", "Van": "car_van.glb"}


# The cars on show in the hall (not for sale on a screen): where they stand, which way and their paint.
DISPLAY_CARS = [((-6.2, 6.2), -35, "car_sedan.glb", "car_red"), ((6.6, 3.6), 40, "car_pickup.glb", "car_yellow"),
                ((6.4, 17.2), 90, "car_sedan.glb", "car_black")]


def showroom_hall(s):
    """What makes the hall a car dealership: a framed glass front under a sign, a ceiling of light
    panels, cars on turntables, the sales counter's top and screen, plants. The hall's walls, floor,
    desk and doors are the boxes the jobs were laid out with; what is added here stays off the
    player's way in (x = 0) and the desk's zones."""
    s.add("hall", name="Hall")
    s.add("hall_night", name="NightLights", active=False)
    # The front: frames between the glass panes, a kick plate, and the fascia with the sign above.
    for x in (-10, -8, -6, -4, -2, 2, 4, 6, 8, 10):
        deco(s, "mullion%d" % (x + 10), (x, 3.5, -0.02), (0.14, 7, 0.4), "frame_dark", parent="hall", name="Mullion")
    for sx in (-6, 6):
        deco(s, "kick%d" % (sx + 6), (sx, 0.15, -0.02), (8, 0.3, 0.36), "frame_dark", parent="hall", name="Kick")
        deco(s, "transom%d" % (sx + 6), (sx, 5.5, -0.02), (8, 0.1, 0.36), "frame_dark", parent="hall", name="Transom")
    deco(s, "fascia", (0, 7.35, -0.05), (20.6, 0.9, 0.5), "fascia", parent="hall", name="Fascia")
    # The dealer's name on a band across the top of the glass, where a player walking up sees it.
    deco(s, "name_band", (0, 6.25, -0.22), (20.3, 1.3, 0.12), "fascia", parent="hall", name="NameBand")
    sign(s, "hall_sign", "showroom", (0, 6.25, -0.38), parent="hall")
    lit_ceiling(s, "hall", 7, (0, 10), (20.3, 20.3), [(x, z) for z in (4, 10, 16) for x in (-5, 0, 5)], (3, 1.2),
                [(-5, 5), (5, 5), (-5, 15), (5, 15)], "hall_night", intensity=0.8, range=13)
    # A skirting round the walls, and the dealer's name again on the back wall.
    deco(s, "skirt_back", (0, 0.1, 19.82), (19.7, 0.2, 0.06), "frame_dark", parent="hall", name="Skirting")
    for x in (-9.82, 9.82):
        deco(s, "skirt%d" % (x > 0), (x, 0.1, 10), (0.06, 0.2, 19.7), "frame_dark", parent="hall", name="Skirting")
    deco(s, "back_band", (0, 4.6, 19.8), (14, 1.6, 0.08), "fascia", parent="hall", name="Band")
    sign(s, "back_sign", "showroom", (0, 4.6, 19.68), parent="hall", scale=(0.8, 0.8, 0.8))
    # Cars on show, each on a low turntable; they are solid, as a car is.
    for i, ((x, z), yaw, model, paint) in enumerate(DISPLAY_CARS):
        deco(s, "turntable%d" % i, (x, 0.08, z), (5.2, 0.06, 5.2), "turntable", parent="hall", mesh="cylinder",
             name="Turntable")
        deco(s, "turntable%d_rim" % i, (x, 0.05, z), (5.4, 0.05, 5.4), "chrome", parent="hall", mesh="cylinder",
             name="Rim")
        cid = s.add("display%d" % i, name="DisplayCar%d" % (i + 1), parent="hall", pos=(x, 0.14, z), rot=(0, yaw, 0),
                    components=[look(model, paint, "car_glass", "tyre"), box((1.8, 1.4, 4.2))])
        s.get(cid)["components"][1]["center"] = [0, 0.7, 0]
    # The sales counter: a top, a screen, and the desk's sign.
    deco(s, "counter_top", (6, 1.13, 12), (4.3, 0.06, 1.3), "fascia", parent="hall", name="CounterTop")
    deco(s, "counter_band", (6, 0.55, 11.49), (4.02, 0.2, 0.02), "accent_orange", parent="hall", shadows=False,
         name="CounterBand")
    deco(s, "screen", (5, 1.42, 12.25), (0.7, 0.42, 0.04), "screen", parent="hall", rot=(0, 180, 0), name="Screen")
    deco(s, "screen_foot", (5, 1.2, 12.3), (0.08, 0.16, 0.08), "frame_dark", parent="hall", name="Foot")
    # Plants in the front corners, by the glass.
    for i, x in enumerate((-8.8, 8.8)):
        deco(s, "pot%d" % i, (x, 0.35, 1.3), (0.7, 0.35, 0.7), "frame_dark", parent="hall", mesh="cylinder",
             collide=True, name="Pot")
        deco(s, "leaves%d" % i, (x, 1.25, 1.3), (1.1, 1.4, 1.1), "plant", parent="hall", mesh="sphere", name="Leaves")
    # Outside: the pavement along the front.
    deco(s, "pavement", (0, 0.005, -4.75), (26, 0.01, 9.5), "sidewalk", parent="hall", shadows=False, name="Pavement")
    deco(s, "kerb", (0, 0.008, -9.6), (26, 0.012, 0.22), "concrete", parent="hall", shadows=False, name="Kerb")
    # Lamps by the front, lit by night.
    for i, x in enumerate((-8.5, 8.5)):
        deco(s, "front_pole%d" % i, (x, 2, -4.6), (0.14, 2, 0.14), "frame_dark", parent="hall", mesh="cylinder",
             name="LampPole")
        deco(s, "front_glow%d" % i, (x, 4.05, -4.6), (0.5, 0.28, 0.5), "lamp_glow", parent="hall", mesh="sphere",
             shadows=False, name="Lamp")
        point_light(s, "front_lamp%d" % i, (x, 3.8, -4.6), parent="hall_night", color=(1, 0.82, 0.55, 1),
                    intensity=2.0, range=14)


def showroom():
    s = Scene()
    lights_and_camera(s, "player", (0, 3, -18))
    solid(s, "ground", (0, -0.5, 0), (80, 1, 80), "road")
    s.objects[-1]["layer"] = "Ground"
    # The hall: 20 x 20 m, its doorway (4 m) in the middle of the front wall at z = 0.
    solid(s, "floor", (0, 0.02, 10), (20, 0.04, 20), "showroom_floor")
    # Tall enough that the follow camera passes under the lintel when the player is carried in.
    solid(s, "wall_back", (0, 3.5, 20), (20, 7, 0.3), "showroom_wall")
    solid(s, "wall_left", (-10, 3.5, 10), (0.3, 7, 20), "showroom_wall")
    solid(s, "wall_right", (10, 3.5, 10), (0.3, 7, 20), "showroom_wall")
    solid(s, "wall_front_l", (-6, 3.5, 0), (8, 7, 0.3), "showroom_window")
    solid(s, "wall_front_r", (6, 3.5, 0), (8, 7, 0.3), "showroom_window")
    solid(s, "lintel", (0, 6.25, 0), (4, 1.5, 0.3), "showroom_wall")
    # The door leaves turn about their hinges at the doorway's edges.
    s.add("door_l", name="DoorLeft", pos=(-2, 0, 0))
    # A shut leaf stops the player (its box turns with it as it swings open).
    s.add("door_l_leaf", name="Leaf", parent="door_l", pos=(1, 2.75, 0), scale=(2, 5.5, 0.1),
          components=[look("cube", "showroom_door"), box()])
    s.add("door_r", name="DoorRight", pos=(2, 0, 0))
    s.add("door_r_leaf", name="Leaf", parent="door_r", pos=(-1, 2.75, 0), scale=(2, 5.5, 0.1),
          components=[look("cube", "showroom_door"), box()])
    for side in (-1, 1):  # the leaves' frames and push bars
        leaf = "door_%s_leaf" % ("l" if side < 0 else "r")
        deco(s, leaf + "_frame", (0, 0.5, 0), (1.0, 0.025, 1.2), "frame_dark", parent=leaf, name="Frame")
        deco(s, leaf + "_bar", (-side * 0.4, -0.23, -0.9), (0.03, 0.2, 1.5), "chrome", parent=leaf, name="Bar")
    zone(s, "price_zone", (0, 1, -7), (6, 2, 2), tag="Cube3", name="PriceZone")
    zone(s, "price_area", (0, 1, -7), (10, 2, 6), name="PriceArea", marker=False, components=[
        {"type": "ZoneEvents", "tag": "Player", "onExit": [show("price_panel", False)]}])
    street_exit(s, (0, 1, -17))
    zone(s, "door_zone", (0, 1, -2), (6, 2, 2), tag="Cube2", name="DoorZone")
    s.add("cube1", name="Cube1", pos=(0, 0, 9), components=[look("cylinder", "zone_marker", shadows=False)],
          scale=(2, 0.03, 2))
    # Display podium (the entrance's sale screen), catalogue stand (the
    # stock purchase screen), the chooser's turntable outside, the owned lot.
    solid(s, "podium", (0, 0.15, 14), (6, 0.3, 6), "podium")
    s.add("entrance_cars", name="DisplayCars")
    for i, (name, price, paint) in enumerate(STOCK_CARS):
        car(s, "ec%d" % i, (0, 0.3, 14), paint, parent="entrance_cars", active=False, rot=(0, 30, 0), name=name,
            model=CAR_MODELS.get(name))
    solid(s, "stand", (-6, 0.15, 15), (5, 0.3, 5), "podium")
    s.add("stock_cars", name="StockCars")
    for i, (name, price, paint) in enumerate(STOCK_CARS):
        car(s, "sc%d" % i, (-6, 0.3, 15), paint, parent="stock_cars", active=False, rot=(0, -30, 0), name=name,
            model=CAR_MODELS.get(name))
    solid(s, "turntable", (24, 0.15, 10), (7, 0.3, 7), "podium")
    handover_bay(s, "chooser_bay", (24, 10), turntable=False)
    s.add("chooser_cars", name="ChooserCars")
    for i, (name, price, paint) in enumerate(CHOOSER_CARS):
        car(s, "cc%d" % i, (24, 0.3, 10), paint, parent="chooser_cars", active=False, rot=(0, -40, 0), name=name,
            model=CAR_MODELS.get(name))
    s.add("play_cam", name="PlayCam", tag="MainCamera", active=False, pos=(24, 3.2, 1.5), rot=(15, 0, 0),
          components=[{"type": "Camera", "depth": 2}])
    s.add("owned_lot", name="OwnedCars")
    for i, (name, price, paint) in enumerate(CHOOSER_CARS):
        car(s, "owned%d" % (i + 1), (14 + 3.2 * i, 0, -8), paint, parent="owned_lot", active=(i == 0),
            name="Car%d" % (i + 1), model=CAR_MODELS.get(name))
    # Clients at the sales desk.
    solid(s, "desk", (6, 0.55, 12), (4, 1.1, 1), "counter_front")
    showroom_hall(s)
    person(s, "clerk", (6, 0, 13), "client_c", rot=(0, 180, 0), name="Clerk")

    player(s, "player", (0, 0, -12), extra=[{
        "type": "gamecontrollertwo", "PricePanel": ref("price_panel"), "Plyr": ref("player"),
        "C1": ref("door_zone"), "C2": ref("price_zone"), "D1": ref("door_l"), "D2": ref("door_r"),
        "Cube1": ref("cube1"), "RFPSpanel": ref(HUD), "CarSalePanel": ref("sale_panel"),
        "totalEarningTxt": ref("sale_panel_earn", "Text"), "activeObjectIdx": 0,
        "vehicleList": [ref("ec%d" % i) for i in range(4)],
        "Vehicle2Price": STOCK_CARS[1][1], "Vehicle3Price": STOCK_CARS[2][1], "Vehicle4Price": STOCK_CARS[3][1],
        "Car_Prices": None, "buyBtn": ref("sale_panel_buy"), "RefusedText": ref("sale_panel_refused", "Text")}], character={"parkinglot": ref("desk_queue")})

    hud_buttons(s, [("open_chooser", "Cars", "Choose a car", [show("chooser"), show("play_cam"), show(HUD, False)])])

    # What the price zone shows: the display cars and what they cost.
    canvas(s, "price_panel", 2, active=False, name="PricePanel")
    panel(s, "price_box", "price_panel", (0.5, 1), (0, -BANNER_STRIP - 20), (640, 260), name="Box", pivot=(0.5, 1))
    text(s, "price_title", "price_box", (0.5, 1), (0, -40), (600, 50), "Showroom prices", 34, ACCENT, name="Title")
    text(s, "price_list", "price_box", (0.5, 0.5), (0, -25), (600, 160),
         "\n".join("%s  $%d" % (n, p) for n, p, _ in STOCK_CARS[1:]), 28, name="List")

    labels = price_screen(s, "sale_panel", "Showroom sale", "gamecontrollertwo", "player",
                          [(n, p) for n, p, _ in STOCK_CARS], 1,
                          [("sale_panel_close", "Close", "Close", [show("sale_panel", False), show(HUD)],
                            -200)], name="CarSalePanel")
    player_comp = s.get("player")["components"][-1]
    player_comp["Car_Prices"] = labels[0]

    # The stock screen, opened from the job panels.
    canvas(s, "stock_screen", 3, active=False, name="StockScreen")
    labels = price_screen(s, "stock", "Buy stock", "CarSelection", "stock_screen",
                          [(n, p) for n, p, _ in STOCK_CARS], 1,
                          [("stock_close", "Close", "Close", [show("stock_screen", False), show(HUD)], -200)],
                          parent="stock_screen", name="Screen")
    s.get("stock_screen")["components"].append({
        "type": "CarSelection", "totalEarningTxt": ref("stock_earn", "Text"), "activeObjectIdx": 0,
        "vehicleList": [ref("sc%d" % i) for i in range(4)], "Vehicle2Price": STOCK_CARS[1][1],
        "Vehicle3Price": STOCK_CARS[2][1], "Vehicle4Price": STOCK_CARS[3][1], "Car_Prices": labels[0],
        "buyBtn": ref("stock_buy"), "RefusedText": ref("stock_refused", "Text")})

    # The car chooser: three prices per car, buy a locked one, drive an owned one.
    canvas(s, "chooser", 3, active=False, name="CarChooser")
    chooser_labels = price_screen(s, "chooser_bar", "Choose your car", "VehicleSelect", "chooser",
                                  [(n, p, p + p // 5, p - p // 10) for n, p, _ in CHOOSER_CARS], 3,
                                  [("chooser_play", "Play", "Drive", [call("chooser", "NextBtnFun", comp="VehicleSelect")],
                                    170),
                                   ("chooser_back", "Back", "Back",
                                    [show("chooser", False), show("play_cam", False), show(HUD)], -200)], parent="chooser", name="Screen")
    s.get("chooser")["components"].append({
        "type": "VehicleSelect", "totalEarningTxt": ref("chooser_bar_earn", "Text"), "activeObjectIdx": 0,
        "rightButton": ref("chooser_bar_right"), "PlayCam": ref("play_cam"), "leftButton": ref("chooser_bar_left"),
        "vehicleList": [ref("cc%d" % i) for i in range(6)],
        **{"Car%d" % (i + 1): ref("owned%d" % (i + 1)) for i in range(6)},
        **{"Vehicle%dPrice" % (i + 1): CHOOSER_CARS[i][1] for i in range(6)},
        "Actual_Prices": chooser_labels[0], "Selling_Prices": chooser_labels[1], "Offer_Prices": chooser_labels[2],
        "buyBtn": ref("chooser_bar_buy"), "playbtn": ref("chooser_play"),
        "RefusedText": ref("chooser_bar_refused", "Text")})

    stock = lambda n: ("Buy stock cars", back_to_floor(n, [show("stock_screen"), show(HUD, False)]))
    showroom_talks = {
        1: [("Talk to the next client", next_talk(1, 2)), stock(1), ("Back to the floor", back_to_floor(1))],
        2: [("Talk to the advertiser", next_talk(2, 3)), stock(2), ("Back to the floor", back_to_floor(2))],
        3: [stock(3), ("Back to the floor", back_to_floor(3))],
    }
    first = dialogue(s, [1, 2, 3], (6, 1, 9.5), [(4.5, 0, 10.5), (7.5, 0, 10.5), (9, 0, 12)],
                     ["client_a", "client_b", "client_c"], "Showroom jobs", showroom_talks.get,
                     "The garage is across the road")
    assert first == "conversation1"
    day_and_night(s, "hall_night")
    stored_volume(s)
    s.write("Showroom", {"render": {"skybox": "material:sky_day"}})


# ---------------------------------------------------------------- Garage

# The pet yard's zones: (tag, what the player finds there, position).
PET_ZONES = [
    # Along the yard's path (x = -4) the adoption desk, the food shelf, the
    # feeding corner and the middle food bowl, the other bowls beside it.
    ("ShowRPos1", "Adoption desk", (-4, 1, -12)), ("BarginPanel", "Pet food shelf", (-4, 1, -16)),
    ("StartPoss", "Feeding corner", (-4, 1, -20)),
    ("SalePanel", "Food bowl 1", (-6.5, 1, -24)), ("AdPanel", "Food bowl 2", (-4, 1, -24)),
    ("VipCarPanel", "Food bowl 3", (-1.5, 1, -24)),
    # The water column (x = 4) and the shower and leaving column (x = 10).
    ("AdsBtn", "Water tap", (4, 1, -12)), ("DialogueCubeL4", "Drinking corner", (4, 1, -16)),
    ("UpgradeBtn", "Water bowl 1", (1.5, 1, -20)), ("DialogueCube", "Water bowl 2", (4, 1, -20)),
    ("DialogueCubeL3", "Water bowl 3", (6.5, 1, -20)),
    ("OrbekCube", "Shower", (10, 1, -12)),
    ("DoorColl", "Yard gate", (10, 1, -16)), ("EOil", "Kennel", (10, 1, -20)), ("Screw", "Play pen", (10, 1, -24)),
]


def prompt(s, id, parent, label, text_value, y, active=False):
    panel(s, id, parent, (0.5, 1), (0, y), (600, 56), [0.1, 0.3, 0.55, 0.9], active=active, name=label,
          pivot=(0.5, 1))
    text(s, id + "_text", id, (0.5, 0.5), (0, 0), (590, 50), text_value, 24, name="Text")


def dialog_box(s, id, name, title, body, buttons, active=False, order=4, pay=0):
    """A centred panel with a title, a line of text and its buttons; `pay`: what the finished job pays."""
    canvas(s, id, order, active=active, name=name)
    panel(s, id + "_box", id, (0.5, 0.5), (0, 0), (640, 360 if pay else 300), name="Box")
    if pay:
        text(s, id + "_paid", id + "_box", (0.5, 0.5), (0, -28), (600, 36), "", 26, PAID, name="Paid")
        job_pay(s, id, pay, id + "_paid")
    text(s, id + "_title", id + "_box", (0.5, 1), (0, -45), (600, 60), title, 36, ACCENT, name="Title")
    text(s, id + "_body", id + "_box", (0.5, 0.5), (0, 30 if pay else 10), (600, 80 if pay else 90), body, 26, name="Body")
    for i, (bid, label, clicks) in enumerate(buttons):
        x = (i - (len(buttons) - 1) / 2) * 260
        button(s, bid, id + "_box", (0.5, 0), (x, 60), (240, 70), label, clicks, color=GOOD, name=label.title().replace(" ", ""))


def pet_yard_furniture(s):
    """The pet yard's look: grass, a wooden fence round it (open at the way in from the garage
    and the way out to the street) and three kennels with pitched roofs. Drawn only: the yard's
    zones and paths stay as they are."""
    s.add("yard", name="Yard")
    s.add("yard_grass", name="Grass", parent="yard", pos=(2, 0.015, -20.5), scale=(22, 1, 25),
          components=[look("plane", "yard_grass", shadows=False)])
    x0, x1, z0, z1 = -9.0, 13.0, -33.0, -8.0
    gaps = [(-4.0, z1), (-4.0, z0)]  # the gate from the garage, the way out

    def in_gap(x, z):
        return any(abs(x - gx) < 2.1 and abs(z - gz) < 0.1 for gx, gz in gaps)

    posts = []
    for i in range(int((x1 - x0) / 2) + 1):
        x = x0 + 2 * i
        posts += [(x, z0), (x, z1)]
    for i in range(1, int((z1 - z0) / 2.5) + 1):
        z = z1 - 2.5 * i
        if z > z0:
            posts += [(x0, z), (x1, z)]
    for k, (x, z) in enumerate(p for p in posts if not in_gap(*p)):
        s.add("fence_post%d" % k, name="Post", parent="yard", pos=(x, 0.55, z), scale=(0.12, 1.1, 0.12),
              components=[look("cube", "fence_wood")])
    rails = []
    for z in (z0, z1):  # the long sides, each in two runs round its gap
        rails += [((x0 + (-6.0)) / 2, z, -6.0 - x0, True), ((-2.0 + x1) / 2, z, x1 + 2.0, True)]
    for x in (x0, x1):
        rails.append((x, (z0 + z1) / 2, z1 - z0, False))
    for k, (x, z, length, along_x) in enumerate(rails):
        for h in (0.45, 0.9):
            scale = (length, 0.1, 0.05) if along_x else (0.05, 0.1, length)
            s.add("fence_rail%d_%d" % (k, int(h * 100)), name="Rail", parent="yard", pos=(x, h, z), scale=scale,
                  components=[look("cube", "fence_wood")])
    # Behind the kennel corner (its zone at x = 10, z = -20), their doors towards it.
    for k, z in enumerate((-18.4, -20.0, -21.6)):
        kid = "kennel%d" % k
        s.add(kid, name="Kennel%d" % (k + 1), parent="yard", pos=(11.9, 0, z), rot=(0, -90, 0))
        s.add(kid + "_box", name="Box", parent=kid, pos=(0, 0.45, 0), scale=(1.2, 0.9, 1.4),
              components=[look("cube", "kennel_wood")])
        s.add(kid + "_door", name="Door", parent=kid, pos=(0, 0.35, 0.71), scale=(0.55, 0.6, 0.02),
              components=[look("cube", "kennel_dark", shadows=False)])
        for side in (-1, 1):
            s.add("%s_roof%d" % (kid, (side + 1) // 2), name="Roof", parent=kid, pos=(side * 0.33, 1.08, 0),
                  rot=(0, 0, -side * 35), scale=(0.8, 0.08, 1.55), components=[look("cube", "kennel_roof")])


# The back passage's doors along z = -2 (2.6 m wide each) and the top of the service bay's lift runways.
DOOR_XS = (-3.2, 0, 3.2)
LIFT_TOP = 1.05
YARD_LAMPS = [(-7.2, -14), (7.2, -14), (-7.2, -28), (7.2, -28)]


def back_wall(s):
    """The garage's back wall at z = -2 round the passage's three doors, with the yard's sign over them:
    the way to the yard is through the doors only."""
    edges = [(-12, DOOR_XS[0] - 1.3)] + [(a + 1.3, b - 1.3) for a, b in zip(DOOR_XS, DOOR_XS[1:])] + \
        [(DOOR_XS[-1] + 1.3, 12)]
    for i, (a, b) in enumerate(edges):
        solid(s, "back_wall%d" % i, ((a + b) / 2, 2.5, -2), (b - a, 5, 0.3), "garage_wall")
    solid(s, "door_lintel", (0, 4, -2), (DOOR_XS[-1] - DOOR_XS[0] + 2.6, 2, 0.3), "garage_wall")
    for i, x in enumerate(DOOR_XS):
        for side in (-1, 1):
            deco(s, "door%d_jamb%d" % (i, side > 0), (x + side * 1.33, 1.5, -1.82), (0.08, 3.05, 0.08),
                 "hazard", shadows=False, name="Jamb")
        deco(s, "door%d_head" % i, (x, 3.04, -1.82), (2.74, 0.08, 0.08), "hazard", shadows=False, name="Head")
    # Over the door the passage opens for the player on the way to the yard.
    sign(s, "yard_sign", "pet_yard", (DOOR_XS[0], 3.6, -1.75), rot=(0, 180, 0))


def tyre_stack(s, id, x, z, count, parent):
    """Tyres lying flat, one on the other; one box keeps the player out of the stack."""
    s.add(id, name="Tyres", parent=parent, pos=(x, 0, z), components=[box((0.72, 0.26 * count, 0.72))])
    s.get(id)["components"][0]["center"] = [0, 0.13 * count, 0]
    for k in range(count):
        deco(s, "%s_%d" % (id, k), (0, 0.13 + 0.26 * k, 0), (0.72, 0.12, 0.72), "tyre", parent=id,
             mesh="cylinder", name="Tyre")
        deco(s, "%s_%d_hub" % (id, k), (0, 0.135 + 0.26 * k, 0), (0.4, 0.122, 0.4), "chrome", parent=id,
             mesh="cylinder", shadows=False, name="Hub")


def workshop(s):
    """What makes the garage a workshop: the service bay's four-post lift (the car raised on it), a
    second lift with a car waiting, tyres in stacks, workbenches under tool boards, oil drums, a
    ceiling of strip lights, and the garage's sign. The rooms' walls, counter, rack and lift plate are
    the boxes the jobs were laid out with; nothing here stands on a zone, on the yard path (x = -4)
    or on the parking car's lane (x 6 to 10)."""
    s.add("workshop", name="Workshop")
    s.add("garage_night", name="NightLights", active=False)
    deco(s, "counter_top", (0, 1.13, 12), (4.3, 0.06, 1.3), "frame_dark", parent="workshop", name="CounterTop")
    deco(s, "counter_band", (0, 0.55, 11.49), (4.02, 0.2, 0.02), "accent_orange", parent="workshop", shadows=False,
         name="CounterBand")
    deco(s, "till", (-1, 1.3, 12.2), (0.5, 0.3, 0.4), "frame_dark", parent="workshop", name="Till")
    # The four-post lift round the service car: posts at its corners, runways under its wheels.
    for i, (x, z) in enumerate([(-9.75, 5.2), (-6.25, 5.2), (-9.75, 10.8), (-6.25, 10.8)]):
        deco(s, "lift_post%d" % i, (x, 1.3, z), (0.26, 2.6, 0.26), "lift_paint", parent="workshop", collide=True,
             name="Post")
    for i, z in enumerate((5.2, 10.8)):
        deco(s, "lift_beam%d" % i, (-8, LIFT_TOP - 0.1, z), (3.6, 0.2, 0.3), "lift_paint", parent="workshop",
             name="Beam")
        deco(s, "lift_top%d" % i, (-8, 2.55, z), (3.6, 0.12, 0.2), "lift_paint", parent="workshop", name="Top")
    for i, x in enumerate((-8.9, -7.1)):
        deco(s, "runway%d" % i, (x, LIFT_TOP - 0.06, 8), (0.55, 0.12, 5.5), "metal", parent="workshop",
             name="Runway")
    deco(s, "bay_stripe", (-8, 0.045, 8), (4.2, 0.01, 6.4), "hazard", parent="workshop", shadows=False,
         name="BayStripe")
    # A two-post lift at the back with a car down on its arms, waiting its turn.
    for i, x in enumerate((-9.9, -6.1)):
        deco(s, "lift2_post%d" % i, (x, 1.6, 13.7), (0.3, 3.2, 0.3), "lift_paint", parent="workshop",
             collide=True, name="Post")
    deco(s, "lift2_top", (-8, 3.25, 13.7), (4.1, 0.15, 0.25), "lift_paint", parent="workshop", name="Top")
    for i, (x, yaw) in enumerate([(-9.4, 30), (-6.6, -30), (-9.4, 150), (-6.6, -150)]):
        deco(s, "lift2_arm%d" % i, (x + (0.4 if x < -8 else -0.4), 0.12, 13.7 + (0.7 if abs(yaw) < 90 else -0.7)),
             (0.12, 0.08, 1.6), "metal", parent="workshop", rot=(0, yaw, 0), name="Arm")
    waiting = s.add("waiting_car", name="WaitingCar", parent="workshop", pos=(-8, 0.04, 13.7),
                    components=[look("car_van.glb", "car_white", "car_glass", "tyre"), box((1.8, 1.9, 4.4))])
    s.get(waiting)["components"][1]["center"] = [0, 0.95, 0]
    # Tyres: stacks by the rack and along the right wall.
    for i, (x, z, n) in enumerate([(-11.3, 4.2, 4), (-11.3, 5.1, 3), (-10.5, 4.5, 2), (11.3, 2.5, 4), (11.3, 3.4, 5),
                                   (10.6, 2.9, 3)]):
        tyre_stack(s, "tyres%d" % i, x, z, n, "workshop")
    # Workbenches along the back wall, each under a board of tools.
    for i, x in enumerate((-3.6, 4.4)):
        b = "bench%d" % i
        deco(s, b, (x, 0.45, 15.4), (3, 0.9, 0.8), "metal", parent="workshop", collide=True, name="Bench")
        deco(s, b + "_top", (x, 0.93, 15.4), (3.1, 0.06, 0.9), "kennel_wood", parent="workshop", name="Top")
        for k in range(3):
            deco(s, "%s_drawer%d" % (b, k), (x - 1 + k, 0.55, 14.99), (0.8, 0.5, 0.02), "tool_red", parent="workshop",
                 shadows=False, name="Drawer")
        deco(s, b + "_board", (x, 2.2, 15.82), (3, 1.4, 0.04), "pegboard", parent="workshop", shadows=False,
             name="ToolBoard")
        tools = [(-1.2, 0.25, 0.06, 0.5, "chrome"), (-0.95, 0.3, 0.06, 0.6, "chrome"), (-0.7, 0.2, 0.05, 0.42, "chrome"),
                 (-0.3, 0.2, 0.32, 0.08, "tool_red"), (-0.3, 0.05, 0.06, 0.3, "frame_dark"),
                 (0.2, 0.25, 0.12, 0.5, "tool_blue"), (0.55, 0.28, 0.08, 0.56, "tool_red"),
                 (0.9, 0.1, 0.4, 0.12, "tool_blue"), (1.2, 0.3, 0.05, 0.45, "chrome"),
                 (-0.9, -0.35, 0.9, 0.08, "frame_dark"), (0.6, -0.35, 0.7, 0.3, "tool_red")]
        for k, (dx, dy, w, h, mat) in enumerate(tools):
            deco(s, "%s_tool%d" % (b, k), (x + dx, 2.2 + dy, 15.78), (w, h, 0.04), mat, parent="workshop",
                 shadows=False, name="Tool")
    # Oil drums in the far right corner.
    for i, (x, z, mat) in enumerate([(11.3, 15.3, "tool_red"), (10.55, 15.3, "tool_blue"), (11.3, 14.55, "tool_red"),
                                     (11.3, 13.8, "tool_blue")]):
        deco(s, "drum%d" % i, (x, 0.45, z), (0.62, 0.45, 0.62), mat, parent="workshop", mesh="cylinder",
             collide=True, name="Drum")
        for k, y in enumerate((0.3, 0.6)):
            deco(s, "drum%d_hoop%d" % (i, k), (x, y, z), (0.64, 0.02, 0.64), "frame_dark", parent="workshop",
                 mesh="cylinder", shadows=False, name="Hoop")
    lit_ceiling(s, "workshop", 5, (0, 7), (24.3, 18.3), [(x, z) for z in (2, 7, 12) for x in (-7, 0, 7)], (3.2, 0.3),
                [(-7, 4), (7, 4), (-7, 12), (4, 12)], "garage_night", intensity=1.0, range=11)
    sign(s, "garage_sign", "garage", (0, 3.7, 15.75))
    # The yard's lamps, lit by night.
    for i, (x, z) in enumerate(YARD_LAMPS):
        deco(s, "yard_pole%d" % i, (x, 1.6, z), (0.12, 1.6, 0.12), "frame_dark", parent="workshop", mesh="cylinder",
             name="LampPole")
        deco(s, "yard_glow%d" % i, (x, 3.25, z), (0.45, 0.25, 0.45), "lamp_glow", parent="workshop", mesh="sphere",
             shadows=False, name="Lamp")
        point_light(s, "yard_lamp%d" % i, (x, 3.0, z), parent="garage_night", color=(1, 0.82, 0.55, 1),
                    intensity=1.8, range=12)


def yard_stations(s):
    """What stands by each of the yard's zones (beside it, off the path): the adoption desk, the
    food shelf, the water tap, the shower and the play pen."""
    deco(s, "adopt_desk", (-6.3, 0.45, -12), (0.8, 0.9, 1.8), "kennel_wood", parent="yard", collide=True,
         name="AdoptionDesk")
    deco(s, "adopt_top", (-6.3, 0.92, -12), (0.95, 0.05, 1.95), "kennel_roof", parent="yard", name="Top")
    deco(s, "adopt_board", (-6.6, 1.55, -12), (0.05, 0.6, 1.2), "sign_board", parent="yard", name="Board")
    deco(s, "adopt_paw", (-6.57, 1.55, -12), (0.02, 0.3, 0.3), "accent_orange", parent="yard", shadows=False,
         name="Paw")
    deco(s, "food_shelf", (-6.5, 0.9, -16), (0.5, 1.8, 2.0), "kennel_dark", parent="yard", collide=True,
         name="FoodShelf")
    bags = ["pet_food", "tool_red", "pet_food", "tool_blue", "pet_food", "tool_red"]
    for k in range(6):
        y = 0.35 + 0.6 * (k // 2)
        deco(s, "food_bag%d" % k, (-6.2, y + 0.18, -16.45 + 0.9 * (k % 2)), (0.2, 0.36, 0.5), bags[k], parent="yard",
             name="Bag")
    deco(s, "tap_pipe", (5.9, 0.5, -12), (0.1, 0.5, 0.1), "chrome", parent="yard", mesh="cylinder", name="TapPipe")
    deco(s, "tap_spout", (5.75, 0.95, -12), (0.3, 0.06, 0.06), "chrome", parent="yard", name="Spout")
    deco(s, "tap_bucket", (5.55, 0.15, -12), (0.35, 0.15, 0.35), "tool_blue", parent="yard", mesh="cylinder",
         name="Bucket")
    deco(s, "shower_tray", (12, 0.08, -12), (1.5, 0.16, 1.5), "pet_bowl", parent="yard", name="ShowerTray")
    deco(s, "shower_pole", (12.6, 1.1, -12), (0.08, 1.1, 0.08), "chrome", parent="yard", mesh="cylinder",
         name="ShowerPole")
    deco(s, "shower_arm", (12.3, 2.15, -12), (0.6, 0.05, 0.05), "chrome", parent="yard", name="ShowerArm")
    deco(s, "shower_head", (12, 2.1, -12), (0.25, 0.04, 0.25), "chrome", parent="yard", mesh="cylinder",
         name="ShowerHead")
    for k, (x, z, sx, sz) in enumerate([(12, -24.2, 1.6, 0.05), (12, -25.8, 1.6, 0.05), (11.2, -25, 0.05, 1.6),
                                        (12.8, -25, 0.05, 1.6)]):
        deco(s, "pen_rail%d" % k, (x, 0.3, z), (sx, 0.08, sz), "fence_wood", parent="yard", name="PenRail")
    deco(s, "pen_ball", (11.7, 0.13, -25.3), (0.26, 0.26, 0.26), "tool_red", parent="yard", mesh="sphere",
         name="Ball")
    deco(s, "pen_bone", (12.3, 0.05, -24.7), (0.3, 0.06, 0.08), "pet_bowl", parent="yard", rot=(0, 30, 0),
         name="Bone")
    # The two gates in the fence (from the garage, out to the street): taller posts, a board over the
    # garage's, and each gate's leaf standing open against the fence, out of the way.
    for k, z in enumerate((-8.0, -33.0)):
        for side in (-1, 1):
            deco(s, "gate%d_post%d" % (k, side > 0), (-4 + side * 2.05, 0.8, z), (0.18, 1.6, 0.18), "fence_wood",
                 parent="yard", name="GatePost")
        for h in (0.3, 0.75):
            deco(s, "gate%d_leaf%d" % (k, int(h * 100)), (-6.05, h, z - 0.95 if k == 0 else z + 0.95),
                 (0.05, 0.1, 1.8), "fence_wood", parent="yard", name="GateLeaf")
        deco(s, "gate%d_stile" % k, (-6.05, 0.5, z - 1.8 if k == 0 else z + 1.8), (0.06, 0.7, 0.08), "fence_wood",
             parent="yard", name="GateLeaf")
    deco(s, "gate_board", (-4, 1.75, -8), (4.3, 0.3, 0.06), "kennel_roof", parent="yard", name="GateBoard")


def garage():
    s = Scene()
    lights_and_camera(s, "player", (-4, 3, 10), yaw=180)
    solid(s, "ground", (0, -0.5, 0), (80, 1, 80), "road")
    s.objects[-1]["layer"] = "Ground"
    solid(s, "floor", (0, 0.02, 6), (24, 0.04, 20), "garage_floor")
    solid(s, "wall_back", (0, 2.5, 16), (24, 5, 0.3), "garage_wall")
    solid(s, "wall_left", (-12, 2.5, 6), (0.3, 5, 20), "garage_wall")
    solid(s, "wall_right", (12, 2.5, 6), (0.3, 5, 20), "garage_wall")

    # Reception and the three repair clients.
    solid(s, "counter", (0, 0.55, 12), (4, 1.1, 1), "counter_front")
    garage_talks = {
        4: [("Next client", next_talk(4, 5)), ("Back to work", back_to_floor(4))],
        5: [("Car wash client", next_talk(5, 6)), ("Back to work", back_to_floor(5))],
        6: [("Back to work", back_to_floor(6))],
    }
    dialogue(s, [4, 5, 6], (0, 1, 9.5), [(-1.5, 0, 10.5), (1.5, 0, 10.5), (3, 0, 12)],
             ["client_a", "client_b", "client_c"], "Garage jobs", garage_talks.get,
             "Service bay on the left, parking on the right")

    # The service bay: a car whose four tyres and mirror get changed.
    solid(s, "lift", (-8, 0.1, 8), (3, 0.2, 5), "metal")
    # Raised on the lift's runways (drawn only: the car itself never collided).
    car(s, "service_car", (-8, LIFT_TOP, 8), "car_blue", name="ServiceCar")
    for i, (x, z) in enumerate([(-0.9, 1.3), (0.9, 1.3), (-0.9, -1.3), (0.9, -1.3)]):
        s.add("new_tyre%d" % i, name="NewTyre%d" % i, parent="service_car", pos=(x * 1.05, 0.35, z), rot=(0, 0, 90),
              scale=(0.72, 0.32, 0.72), active=False, components=[look("cylinder", "tyre_new")])
    s.add("mirror", name="Mirror", parent="service_car", pos=(-0.95, 1.0, 0.6), scale=(0.12, 0.2, 0.3),
          components=[look("cube", "mirror_old_frame", "mirror_old_glass")])
    zone(s, "tyre_zone", (-5.5, 1, 8), (2, 2, 3), name="TyreZone", components=[{
        "type": "TRIGGERTYRE", "ReplaceTyre": ref("new_tyre0"), "ReplaceTyre1": ref("new_tyre1"),
        "ReplaceTyre2": ref("new_tyre2"), "ReplaceTyre3": ref("new_tyre3"), "OriginalTyr1": ref("service_car_wheel0"),
        "carmirior": ref("mirror"), "panelMirror": ref("mirror_panel"), "panelSuccess": ref("mirror_done"),
        "ori1": ref("service_car_wheel1"), "ori2": ref("service_car_wheel2"), "ori3": ref("service_car_wheel3"),
        "TyrePanel": ref("tyre_panel"), "newmirrir": "material:mirror_glass", "newmirrir2": "material:mirror_frame"}])
    solid(s, "rack", (-10.5, 0.8, 2), (1, 1.6, 3), "tool_red")
    s.add("spare_wheel", name="SpareWheel", pos=(-10.5, 1.9, 2), rot=(0, 0, 90), scale=(0.7, 0.3, 0.7),
          components=[look("cylinder", "tyre_new")])
    zone(s, "spare_zone", (-8.5, 1, 2), (2, 2, 2), name="SpareWheelZone", components=[{
        "type": "NewTriggerForTyre", "NextTyreChange": ref("spare_prompt"), "Wheel2": ref("spare_wheel")}])

    # The parking spot and the car to park into it.
    s.add("spot_lines", name="SpotLines", pos=(8, 0.05, 11), scale=(3, 0.02, 5.2),
          components=[look("cube", "parking_paint", shadows=False)])
    s.add("parking_spot", name="ParkingSpot", pos=(8, 1, 11), components=[box((2.6, 2, 4.8), True), {
        "type": "ParkingDetector", "Background": ref("park_bar"), "Foreground": ref("park_fill"),
        "audioSource": ref("parking_spot", "AudioSource"), "carParkedAudio": "clip:parking",
        "LevelCompletePanel": ref("parked_panel"), "OutPanel": ref("out_panel")}, {"type": "AudioSource"}])
    car(s, "park_car", (8, 0, 0), "car_red", name="parkcollider")
    s.get("park_car")["components"] = [{"type": "Rigidbody", "isKinematic": True}, box((1.8, 1.4, 4.2)),
                                       {"type": "ParkingCar", "driver": ref("player"),
                                        "followCamera": ref("camera", "FollowCamera")}]
    s.get("park_car")["components"][1]["center"] = [0, 0.7, 0]

    # The back passage (three doors) and the way to the pet yard.
    # A shut (active) door is solid; an open one is switched off, its box with it.
    for i, x in enumerate(DOOR_XS):
        s.add("door%d" % (i + 1), name="Door%d" % (i + 1), pos=(x, 1.5, -2), scale=(2.6, 3, 0.15),
              components=[look("cube", "garage_door"), box()])
    back_wall(s)
    zone(s, "passage", (0, 1, -2), (9, 2, 2), name="Passage", components=[{
        "type": "Doorslider", "Door1": ref("door1"), "Door2": ref("door2"), "Door3": ref("door3")}])
    zone(s, "side_door_zone", (3, 1, -4.5), (2, 2, 2), name="SideDoorZone", components=[{
        "type": "DoorTrigger", "TriggeredDoor": ref("door3")}])
    zone(s, "yard_gate", (-4, 1, -8), (4, 2, 2), name="YardGate", components=[{
        "type": "guidlenies", "button": ref("guide_button")}])

    # The pet yard, and past it the way out.
    street_exit(s, (-4, 1, -34))
    for tag, label, pos in PET_ZONES:
        zid = "pet_" + tag.lower()
        zone(s, zid, pos, (2, 2, 2), tag=tag, name=label.replace(" ", ""))
    bowls = {}
    for i, (tag, mat) in enumerate([("SalePanel", "pet_food"), ("AdPanel", "pet_food"), ("VipCarPanel", "pet_food"),
                                    ("UpgradeBtn", "pet_water"), ("DialogueCube", "pet_water"),
                                    ("DialogueCubeL3", "pet_water")]):
        pos = next(p for t, _, p in PET_ZONES if t == tag)
        s.add("bowl_%d" % i, name="Bowl%d" % i, pos=(pos[0], 0.1, pos[2]), scale=(0.6, 0.15, 0.6),
              components=[look("cylinder", "pet_bowl")])
        bowls[tag] = s.add("filled_%d" % i, name="Filled%d" % i, pos=(pos[0], 0.2, pos[2]),
                           scale=(0.5, 0.06, 0.5), active=False, components=[look("cylinder", mat)])
    pet_yard_furniture(s)
    yard_stations(s)
    s.add("dog", name="Dog", pos=(-4, 0, -27))
    s.add("dog_body", name="Body", parent="dog", components=[look("dog.glb", "pet_dog", "kennel_dark")])

    player(s, "player", (-4, 0, 4), rot=(0, 180, 0), character={"parkinglot": ref("desk_queue")}, extra=[{
        "type": "VantuTrigger", "AdoptPanel": ref("adopt_panel"), "RfpsCanvas": ref(HUD),
        "PetfoodPanel": ref("food_panel"), "feedthepets": ref("feed_prompt"), "Dogbowl": ref(bowls["SalePanel"]),
        "Dogbowl1": ref(bowls["AdPanel"]), "Dogbowl2": ref(bowls["VipCarPanel"]), "handfood": ref("hand_food"),
        "SuccessPanel": ref("pet_success"), "DrinkPanel": ref("drink_panel"), "D1": ref(bowls["UpgradeBtn"]),
        "D2": ref(bowls["DialogueCube"]), "D3": ref(bowls["DialogueCubeL3"]), "handDrink": ref("hand_drink"),
        "drinkthepet": ref("drink_prompt"), "ShowerpetsPanel": ref("shower_panel"),
        "Leavethepet": ref("leave_prompt"), "LeavethePet1": ref("leave_prompt1"), "LeavethePet2": ref("leave_prompt2")}])
    s.add("hand_food", name="HandFood", parent="player", pos=(0.35, 1.0, 0.35), scale=(0.25, 0.12, 0.25),
          active=False, components=[look("cylinder", "pet_food")])
    s.add("hand_drink", name="HandDrink", parent="player", pos=(-0.35, 1.0, 0.35), scale=(0.2, 0.3, 0.2),
          active=False, components=[look("cylinder", "pet_water")])

    hud_buttons(s, [("drive", "DriveTheCar", "Drive the car",
                     [call("park_car", "GetIn", comp="ParkingCar"), show("car_controls")])])
    # While driving the player (and its controls) is away: the car has a stick of its own.
    canvas(s, "car_controls", 1, active=False, name="CarControls")
    s.add("car_stick", name="Joystick", parent="car_controls",
          components=[rt((0, 0), (60, 50), (220, 220), (0, 0)), {"type": "Image", "color": [1, 1, 1, 0.18]},
                      {"type": "Joystick", "horizontalAxis": "HorizontalJoystick", "verticalAxis": "VerticalJoystick",
                       "handle": ref("car_knob", "RectTransform")}])
    s.add("car_knob", name="Handle", parent="car_stick",
          components=[rt((0.5, 0.5), (0, 0), (90, 90)), {"type": "Image", "color": [1, 1, 1, 0.5],
                                                         "raycastTarget": False}])
    button(s, "car_out", "car_controls", (1, 1), (-40, -BANNER_STRIP - 20), (230, 70), "Get out",
           [call("park_car", "GetOut", comp="ParkingCar"), show("car_controls", False)], name="GetOut", font=22)
    s.get("car_out")["components"][0]["pivot"] = [1, 1]
    s.add("hud", name="Hud", components=[{"type": "Canvas", "sortingOrder": 1},
                                         rt((0, 0), (0, 0), (0, 0), (0.5, 0.5), (1, 1))])
    # The guide and the tip sit between the banner's strip and the centred dialogs.
    button(s, "guide_button", "hud", (0, 1), (40, -BANNER_STRIP - 10), (220, 64), "Pet yard this way", [],
           name="GuideButton", color=[0.1, 0.3, 0.55, 0.9], font=20)
    s.get("guide_button")["components"][0]["pivot"] = [0, 1]
    # A tip that takes itself away a moment after it is tapped.
    s.add("tip", name="Tip", parent="hud", components=[rt((0.5, 1), (0, -BANNER_STRIP - 6), (400, 64), (0.5, 1)),
                                                       {"type": "Image", "color": [0.1, 0.3, 0.55, 0.9]},
                                                       {"type": "newVantuScript"},
                                                       {"type": "Button", "onClick": [call("tip", "ButtonFunction",
                                                                                           comp="newVantuScript")]}])
    text(s, "tip_text", "tip", (0.5, 0.5), (0, 0), (390, 60), "Clients at the counter, tyres left, parking right",
         20, name="Text")
    prompt(s, "spare_prompt", "hud", "SparePrompt", "Fit the spare wheel on the service car", -210)
    prompt(s, "feed_prompt", "hud", "FeedThePets", "Feed the pets: put the food in a bowl", -210)
    prompt(s, "drink_prompt", "hud", "DrinkThePet", "Give the pet a drink: fill a water bowl", -280)
    prompt(s, "leave_prompt", "hud", "LeaveThePet", "Leave the pet: close the yard gate", -210)
    prompt(s, "leave_prompt1", "hud", "LeaveThePet1", "Leave the pet: it sleeps in its kennel", -280)
    prompt(s, "leave_prompt2", "hud", "LeaveThePet2", "Leave the pet: it plays in the pen", -350)
    # Prompts of different jobs can be up together (the spare wheel while the pet waits for food): the shown
    # ones stack under the tip in the order of their jobs' steps, and the column closes up as each goes.
    s.get("hud")["components"].append({
        "type": "VerticalStack", "top": -BANNER_STRIP - 110, "spacing": 6,
        "items": [ref(p, "RectTransform") for p in ("spare_prompt", "feed_prompt", "drink_prompt", "leave_prompt",
                                                     "leave_prompt1", "leave_prompt2")]})
    # The parking bar.
    panel(s, "park_bar", "hud", (0.5, 1), (0, -210), (520, 40), [0, 0, 0, 0.6], active=False, name="ParkingBar",
          pivot=(0.5, 1))
    s.add("park_fill", name="ParkingFill", parent="hud", active=False,
          components=[rt((0.5, 1), (0, -214), (510, 32), (0.5, 1)),
                      {"type": "Image", "color": GOOD, "imageType": "Filled", "fillMethod": "Horizontal",
                       "fillAmount": 0}])

    dialog_box(s, "tyre_panel", "TyrePanel", "Tyres changed", "All four tyres are new. The mirror is cracked too.",
               [("fit_mirror", "New mirror", [show("tyre_panel", False), show("spare_prompt", False),
                                              call("tyre_zone", "MirrorPAnel", comp="TRIGGERTYRE")])])
    dialog_box(s, "mirror_panel", "MirrorPanel", "New mirror", "Fit the new mirror on the service car?",
               [("mirror_fit", "Fit it", [show("mirror_panel", False), call("tyre_zone", "mirrior",
                                                                              comp="TRIGGERTYRE")])])
    dialog_box(s, "mirror_done", "MirrorDone", "Job done", "Tyres and mirror are fitted. The client is happy.",
               [("mirror_ok", "OK", [show("mirror_done", False)])], pay=TYRES_PAY)
    dialog_box(s, "parked_panel", "ParkedPanel", "Parked!", "The car is in its spot.",
               [("parked_ok", "OK", [show("parked_panel", False)])], pay=PARKING_PAY)
    canvas(s, "out_panel", 4, active=False, name="OutPanel")
    button(s, "out_button", "out_panel", (1, 0.5), (-40, 0), (260, 80), "Get out of the car",
           [call("park_car", "GetOut", comp="ParkingCar"), show("out_panel", False), show("car_controls", False)],
           name="GetOut")
    s.get("out_button")["components"][0]["pivot"] = [1, 0.5]
    back = [show(HUD)]
    dialog_box(s, "adopt_panel", "AdoptPanel", "Adopt a pet", "This dog needs a home for the afternoon.",
               [("adopt_yes", "Adopt", [show("adopt_panel", False)] + back)])
    dialog_box(s, "food_panel", "PetFoodPanel", "Pet food", "Take a bowl's worth of food to the feeding corner.",
               [("take_food", "Take food", [show("food_panel", False), show("hand_food")] + back)])
    dialog_box(s, "drink_panel", "DrinkPanel", "Water", "Fill a jug for the pet.",
               [("take_drink", "Take water", [show("drink_panel", False), show("hand_drink")] + back)])
    dialog_box(s, "shower_panel", "ShowerPanel", "Shower", "Give the pet a good wash.",
               [("shower_done", "Wash", [show("shower_panel", False)] + back)])
    dialog_box(s, "pet_success", "SuccessPanel", "Well done!", "The pet is happy.",
               [("pet_success_ok", "Continue", [show("pet_success", False)] + back)], order=7, pay=PET_PAY)
    workshop(s)
    day_and_night(s, "garage_night")
    stored_volume(s)
    s.write("Garage", {"render": {"skybox": "material:sky_day"}})


# ---------------------------------------------------------------- Missions

def handover_bay(s, id, centre, turntable=True):
    """Where a car is shown to the player on its own (the car chooser, the car taken): the dealer's bay
    round a turntable at `centre` (x, z), a polished floor before a wall with the dealer's sign, open
    towards -z where the camera stands. `turntable`: draw the turntable here (else the scene has its own)."""
    cx, cz = centre
    s.add(id, name="Bay", pos=(cx, 0, cz))
    deco(s, id + "_floor", (0, 0.005, 0), (24, 0.01, 18), "showroom_floor", parent=id, shadows=False, name="Floor")
    if turntable:
        deco(s, id + "_turntable", (0, 0.15, 0), (7, 0.15, 7), "turntable", parent=id, mesh="cylinder",
             name="Turntable")
        deco(s, id + "_rim", (0, 0.1, 0), (7.3, 0.1, 7.3), "chrome", parent=id, mesh="cylinder", name="Rim")
    deco(s, id + "_back", (0, 4, 9), (24.3, 8, 0.3), "showroom_wall", parent=id, collide=True, name="Wall")
    for x in (-12, 12):
        deco(s, "%s_side%d" % (id, x > 0), (x, 4, 0), (0.3, 8, 18), "showroom_wall", parent=id, collide=True,
             name="Wall")
    deco(s, id + "_band", (0, 5.2, 8.8), (14, 1.7, 0.1), "fascia", parent=id, name="Band")
    sign(s, id + "_sign", "showroom", (0, 5.2, 8.65), parent=id)
    for i, x in enumerate((-7.5, 7.5)):
        deco(s, "%s_plant%d" % (id, i), (x, 0.35, 6.5), (0.7, 0.35, 0.7), "frame_dark", parent=id, mesh="cylinder",
             collide=True, name="Pot")
        deco(s, "%s_leaves%d" % (id, i), (x, 1.25, 6.5), (1.1, 1.4, 1.1), "plant", parent=id, mesh="sphere",
             name="Leaves")


def missions():
    s = Scene()
    s.add("sun", name="Sun", rot=(50, -30, 0), components=[{"type": "Light", "lightType": "Directional"}])
    s.add("camera", name="MainCamera", tag="MainCamera", pos=(0, 2.6, -7.5), rot=(12, 0, 0),
          components=[{"type": "Camera"}])
    solid(s, "ground", (0, -0.5, 0), (40, 1, 40), "road")
    handover_bay(s, "bay", (0, 0))
    s.add("cars", name="Cars")
    for i, (name, price, paint) in enumerate(CHOOSER_CARS):
        car(s, "car%d" % (i + 1), (0, 0.3, 0), paint, parent="cars", active=False, rot=(0, -35, 0), name=name,
            model=CAR_MODELS.get(name))
    s.add("garage", name="ChosenVehicle", components=[{
        "type": "ChosenVehicle", "cars": [ref("car%d" % (i + 1)) for i in range(6)], "label": ref("car_name", "Text")}])
    canvas(s, "ui", 0, name="MissionsUI")
    panel(s, "bar", "ui", (0.5, 0), (0, 30), (900, 170), name="Bar", pivot=(0.5, 0))
    text(s, "car_name", "bar", (0.5, 1), (0, -20), (600, 50), "", 34, ACCENT, name="CarName")  # above the buttons
    button(s, "city", "bar", (0.5, 0), (150, 30), (280, 70), "Into the city",
           [call("garage", "DriveIntoCity", comp="ChosenVehicle")], color=GOOD, name="IntoTheCity",
           back=True)  # back returns to the city the player came from
    button(s, "menu", "bar", (0.5, 0), (-150, 30), (280, 70), "Main menu",
           [call("garage", "BackToMenu", comp="ChosenVehicle")], name="MainMenu")
    s.write("Missions", {"render": {"skybox": "material:sky_day"}})


if __name__ == "__main__":
    showroom()
    garage()
    missions()
    if STALE:
        sys.exit("stale, run tools/jobs_scenes.py: " + ", ".join(STALE))
