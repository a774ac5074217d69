#!/usr/bin/env python3
"""Writes the front end's content: the boot scenes "Splash" and "Loading",
"Main Menu" (main panel, exit and settings panels, skin shop, level
selection, loading panel) and "levelscene", plus the hero's skin textures
under content/textures/skins/. Every widget carries a RectTransform laid out
for a 1280x720 landscape screen. Run it again after changing it and commit
what it writes.

    tools/front/make_front.py           # writes the scenes and the skins
    tools/front/make_front.py --check   # fails when a committed file is not what it would write
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import scene_doc  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "characters"))
import make_suits  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
CHECK = "--check" in sys.argv[1:]
STALE = []

LEVELS = 15

# Where the ads sit, in reference pixels (both scale with the screen's height, so these hold on every
# screen): the banner (320 x 50 dp) along the top right, 640 x 100; a medium rectangle (300 x 250 dp) in the
# top left, 600 x 500. The screens leave the banner's strip free, and the panels that come with a medium
# rectangle (exit, settings) sit to its right, which a 4:3 tablet's 960 reference pixels still leave.
BANNER_STRIP = 100
MREC_WIDTH = 600
SIDE_PANEL = 340  # a panel beside the medium rectangle
# The skins: name and price in coins (the suits themselves are painted by make_suits.SUITS).
SKINS = [
    ("crimson", 0),
    ("midnight", 500),
    ("jungle", 1000),
    ("gold", 1500),
    ("frost", 2500),
]

# Colours of the menus.
NIGHT = [0.05, 0.07, 0.14, 1]
PANEL = [0.09, 0.12, 0.22, 0.94]
ACCENT = [0.86, 0.16, 0.2, 1]
BLUE = [0.16, 0.34, 0.72, 1]
GREY = [0.28, 0.31, 0.4, 1]
BLUE_DARK = [0.09, 0.16, 0.33, 1]  # a level button that cannot be pressed (the button's disabled tint over BLUE)
GOLD = [0.98, 0.78, 0.22, 1]
WHITE = [1, 1, 1, 1]
SOFT = [0.78, 0.82, 0.92, 1]


def emit(path, data):
    """Writes `data` (bytes) to `path`, or in --check mode notes a difference."""
    if CHECK:
        try:
            with open(path, "rb") as f:
                if f.read() != data:
                    STALE.append(os.path.relpath(path, ROOT))
        except FileNotFoundError:
            STALE.append(os.path.relpath(path, ROOT))
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ------------------------------------------------------------------ skins

def write_skins():
    # Suit atlases of the hero's skinned body (tools/characters/make_suits.py paints them).
    for name, _ in SKINS:
        emit(os.path.join(CONTENT, "textures", "skins", name + ".png"), make_suits.atlas_png(make_suits.SUITS[name]))


def skin_textures():
    return ["texture:skins/%s.png" % n for n, _ in SKINS]


# ------------------------------------------------------------------ scenes

class Scene(scene_doc.Scene):
    def write(self, name, extra=None):
        emit(os.path.join(CONTENT, "scenes", name + ".json"), self.text(extra).encode())


# The phone's back key clicks the button that carries this (the topmost one on screen answers).
BACK = {"type": "BackKey"}


ref, call = scene_doc.ref, scene_doc.call


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(margin=0):
    return rect((0, 0), (-2 * margin, -2 * margin), (0, 0), (1, 1))


def image(color, **extra):
    c = {"type": "Image", "color": color}
    c.update(extra)
    return c


def text(s, size=28, color=WHITE, align="MiddleCenter"):
    return {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}


def canvas(scene, id, name=None, order=0, active=True, extra=()):
    return scene.add(id, name, active=active, components=[{"type": "Canvas", "sortingOrder": order}, stretch()] + list(extra))


def label(scene, id, parent, s, size=28, color=WHITE, r=None, align="MiddleCenter", name=None):
    return scene.add(id, name or "Label", parent, components=[r or stretch(), text(s, size, color, align)])


def button(scene, id, parent, caption, on_click, pos, size=(300, 76), color=BLUE, anchor=(0.5, 0.5), name=None,
           font=30, active=True, pivot=(0.5, 0.5), extra=()):
    scene.add(id, name or id, parent, active=active,
              components=[rect(pos, size, anchor, pivot=pivot), image(color),
                          {"type": "Button", "onClick": on_click}] + list(extra))
    if caption:
        label(scene, id + "_label", id, caption, font)
    return id


def camera(scene, pos=(0, 1.6, -4.2), rot=(8, 0, 0)):
    scene.add("cam", "MainCamera", pos=pos, rot=rot, components=[{"type": "Camera", "fieldOfView": 45}])
    scene.objects[-1]["tag"] = "MainCamera"
    scene.add("sun", "Sun", rot=(50, -30, 0), components=[{"type": "Light", "lightType": "Directional", "intensity": 1.1}])


def backdrop(scene, parent, color=NIGHT):
    scene.add(parent + "_bg", "Background", parent, components=[stretch(), image(color, raycastTarget=False)])


def lock_badge(scene, i, locks):
    """The padlock of level entry i: a clear cover over the whole button that takes the tap (it says what opens
    the level), with a small padlock (body and shackle) in the button's corner."""
    scene.add("lock%d" % i, "Lock", "lvl%d" % i,
              components=[stretch(), image([0, 0, 0, 0]),
                          {"type": "Button", "onClick": [call(locks, "Locked", i, "LevelLocks")]}])
    scene.add("lock%d_icon" % i, "Padlock", "lock%d" % i,
              components=[rect((-12, -12), (26, 30), (1, 1), pivot=(1, 1))])
    scene.add("lock%d_shackle" % i, "Shackle", "lock%d_icon" % i,
              components=[rect((0, 0), (14, 14), (0.5, 1), pivot=(0.5, 1)), image(SOFT, raycastTarget=False)])
    scene.add("lock%d_hole" % i, "Hole", "lock%d_shackle" % i,
              components=[rect((0, -3), (8, 11), (0.5, 1), pivot=(0.5, 1)), image(BLUE_DARK, raycastTarget=False)])
    scene.add("lock%d_body" % i, "Body", "lock%d_icon" % i,
              components=[rect((0, 0), (26, 18), (0.5, 0), pivot=(0.5, 0)), image(SOFT, raycastTarget=False)])


def level_locks(scene, owner, notice_parent):
    """The rule of the padlocks ("Unlocked" reached) and the notice a locked tap shows."""
    scene.add("locked_notice", "LockedNotice", notice_parent, active=False,
              components=[rect((0, 75), (400, 56), (0.5, 0)), text("", 26, GOLD)])
    scene.objects[[o["id"] for o in scene.objects].index(owner)]["components"].append(
        {"type": "LevelLocks", "Levels": [ref("lvl%d" % i, "Button") for i in range(LEVELS)],
         "Locks": [ref("lock%d" % i) for i in range(LEVELS)], "Notice": ref("locked_notice", "Text")})


# Fifteen level buttons, five by three, between the title (under the banner's strip) and the bottom row of
# buttons, narrow enough for a 4:3 tablet (960 reference pixels wide).
GRID_STEP = (185, 130)
LEVEL_BUTTON = (165, 110)
GRID_SIZE = (5 * GRID_STEP[0], 3 * GRID_STEP[1])
GRID_AT = (0, -45)


def grid_cell(i):
    col, row = i % 5, i // 5
    return ((col - 2) * GRID_STEP[0], (1 - row) * GRID_STEP[1])


def tween(direction, delay=0.0, time=0.6, children=None, **extra):
    t = {"type": "tweens", "buttonTween": direction, "startpos_anim": 1000, "easetype": "easeInOutBack",
         "delaytime": delay, "complete_animtime": time}
    if children:
        t["onchild_obj"] = True
        t["ChildObjs"] = [ref(c) for c in children]
    t.update(extra)
    return t


# ------------------------------------------------------------------ Splash

def ads_service(scene):
    scene.add("ads", "GoogleAds", components=[{
        "type": "GoogleAds", "AdCanvace": ref("adwait"), "appId": "skyrope~app", "BannerId": "skyrope/banner",
        "BigBannerId": "skyrope/big_banner", "BigBannerId2": "skyrope/big_banner", "InterId": "skyrope/inter1",
        "InterId2": "skyrope/inter2", "RewardedId": "skyrope/rewarded", "AppOpenId": "skyrope/app_open"}])
    # The waiting panel in front of everything while an interstitial is coming.
    scene.add("adwait", "AdCanvace", "ads", active=False,
              components=[{"type": "Canvas", "sortingOrder": 100}, stretch(), image([0, 0, 0, 0.82])])
    label(scene, "adwait_text", "adwait", "Loading ad...", 40)


def splash():
    s = Scene()
    ads_service(s)
    camera(s)
    s.add("splash", "Splash", components=[{"type": "Splash"}])
    # The suit chosen in an earlier run goes back on the hero before anything shows it.
    s.add("skin", "ChosenSkin", components=[{"type": "ChosenSkin", "Skins": skin_textures(),
                                             "Playerm": "material:hero"}])
    canvas(s, "ui", "SplashCanvas")
    backdrop(s, "ui")
    s.add("logo_bar", "Stripe", "ui", components=[rect((0, 40), (1400, 150)), image(ACCENT, raycastTarget=False)])
    label(s, "title", "ui", "SKYROPE", 110, WHITE, rect((0, 40), (1200, 150)), name="Title")
    label(s, "tagline", "ui", "swing the city, save the day", 32, SOFT, rect((0, -80), (1000, 60)), name="Tagline")
    label(s, "studio", "ui", "a Skyrope Studio game", 22, GREY, rect((0, 40), (600, 40), (0.5, 0)), name="Studio")
    s.write("Splash")


# ------------------------------------------------------------------ Loading

def loading():
    s = Scene()
    camera(s)
    canvas(s, "ui", "LoadingCanvas")
    backdrop(s, "ui")
    label(s, "title", "ui", "SKYROPE", 84, WHITE, rect((0, 150), (1000, 120)), name="Title")
    label(s, "hint", "ui", "Tip: shoot a web line at a wall, then crawl over it.", 26, SOFT,
          rect((0, -170), (1100, 50)), name="Hint")
    s.add("bar", "Bar", "ui", components=[rect((0, -40), (800, 36)), image(GREY, raycastTarget=False),
                                          {"type": "LoadingWait1", "full": ref("fill", "Image"),
                                           "percentage": ref("pc", "Text")}])
    s.add("fill", "Fill", "bar", components=[stretch(4), image(ACCENT, imageType="Filled", fillMethod="Horizontal",
                                                               fillAmount=0, raycastTarget=False)])
    label(s, "pc", "ui", "0", 34, WHITE, rect((0, -100), (400, 50)), name="Percentage")
    s.write("Loading")


# ------------------------------------------------------------------ Main Menu

def main_menu():
    s = Scene()
    # Far enough back and low enough that the hero, head to heels, stands clear of the shop's top
    # bar and of the buttons below it, whatever the window's width (the bars scale with its height).
    camera(s, pos=(0, 1.5, -4.8), rot=(5, 0, 0))
    # The hero on show behind the shop's panel: its material is the one the skins go on.
    s.add("hero", "Hero", pos=(0, 0, 0), rot=(0, 180, 0),
          components=[{"type": "CharacterLook", "torso": "material:hero", "head": "material:hero",
                       "arms": "material:hero", "legs": "material:hero_suit",
                       "body": "mesh:body_slim.glb", "suit": "material:hero"}])
    s.add("podium", "Podium", pos=(0, -0.06, 0), components=[{"type": "MeshRenderer", "mesh": "mesh:cylinder",
                                                              "materials": ["material:podium"]}])
    s.objects[-1]["scale"] = [1.3, 0.12, 1.3]
    s.add("audio", "Audio")
    s.add("music", "Music", "audio", components=[{"type": "AudioSource", "volume": 0.8, "loop": True}])
    s.add("effects", "Effects", "audio", components=[{"type": "AudioSource", "clip": "clip:button", "volume": 0.6}])

    levels = [ref("lvl%d" % i, "Button") for i in range(LEVELS)]
    menu_fields = {"type": "MainMenu", "MainMenuPanel": ref("main"), "Button": ref("noads"),
                   "ExitPanel": ref("exit"), "settingpanel": ref("settings"), "LevelSelectionPanel": ref("levels"),
                   "Loading": ref("loading"), "LoadNextSceneOnPlay": False, "SceneName": "",
                   "TotalCoins": ref("bonus_value", "Text"), "Levels": levels, "shoppanel": ref("shop")}
    # No backdrop: the hero on the podium shows between the title and the buttons.
    # The volume control sits on the menu itself, so the stored volume is back on the music and the
    # sounds as the menu starts, not only once the settings panel has been opened.
    canvas(s, "menu", "Menu", 0, extra=[menu_fields, {
        "type": "VolumeControl", "volumeSlider": ref("vol1", "Slider"), "volumeSlide2r": ref("vol2", "Slider"),
        "audioSource": ref("music", "AudioSource"), "audioSource1": ref("effects", "AudioSource")}])

    # Main panel: the title on the left, the buttons in a column on the right.
    # Back on the main panel asks whether to leave; a panel over it answers first (it is drawn later).
    s.add("main", "MainPanel", "menu", components=[stretch(), tween("slideToRightSide", time=0.7),
                                                   {"type": "BackKey", "onBack": [call("menu", "OnClickExitBtn", comp="MainMenu")]}])
    label(s, "title", "main", "SKYROPE", 96, WHITE, rect((80, -BANNER_STRIP - 10), (700, 120), (0, 1), pivot=(0, 1)),
          align="MiddleLeft", name="Title")
    label(s, "subtitle", "main", "the city needs a hero", 30, SOFT, rect((84, -225), (700, 50), (0, 1), pivot=(0, 1)),
          align="MiddleLeft", name="Subtitle")
    s.add("coins", "Coins", "main", components=[rect((80, -290), (330, 64), (0, 1), pivot=(0, 1)), image(PANEL)])
    # The purse the shop spends ("coins"), as the shop shows it.
    label(s, "coins_caption", "coins", "Coins", 26, GOLD, rect((16, 0), (120, 64), (0, 0.5), pivot=(0, 0.5)),
          align="MiddleLeft", name="Caption")
    s.add("coins_value", "Value", "coins", components=[rect((-16, 0), (180, 64), (1, 0.5), pivot=(1, 0.5)),
                                                       text("0", 32, WHITE, "MiddleRight"),
                                                       {"type": "cashText", "CoinText": ref("coins_value", "Text")}])
    # The menu's own counter ("TotalCoins"): bonus points, not coins, so no one expects the shop to take them.
    s.add("bonus", "Bonus", "main", components=[rect((80, -362), (330, 56), (0, 1), pivot=(0, 1)), image(PANEL)])
    label(s, "bonus_caption", "bonus", "Bonus points", 22, SOFT, rect((16, 0), (180, 56), (0, 0.5), pivot=(0, 0.5)),
          align="MiddleLeft", name="Caption")
    label(s, "bonus_value", "bonus", "0", 28, WHITE, rect((-16, 0), (130, 56), (1, 0.5), pivot=(1, 0.5)),
          align="MiddleRight", name="Value")
    button(s, "addcoins", "main", "+1000 bonus points", [call("menu", "AddCoins", 1000, "MainMenu")], (80, -426),
           (330, 56), GREY, (0, 1), "AddCoins", 24, pivot=(0, 1))
    col = [("play", "Play", "OnClickPlayBtn", ACCENT), ("settingsbtn", "Settings", "OnClicksettingbtn", BLUE),
           ("rate", "Rate us", "OnClickRateBtn", BLUE), ("more", "More games", "OnClickMoreGamesBtn", BLUE),
           ("exitbtn", "Exit", "OnClickExitBtn", GREY)]
    names = {"play": "Play", "settingsbtn": "Settings", "rate": "Rate", "more": "MoreGames", "exitbtn": "Exit"}
    for i, (id, caption, op, color) in enumerate(col):
        button(s, id, "main", caption, [call("menu", op, comp="MainMenu")], (-90, 190 - i * 96), (340, 80), color,
               (1, 0.5), names[id], 32 if id != "play" else 38, pivot=(1, 0.5))
    button(s, "noads", "main", "Remove ads", [call("menu", "RemoveAds", comp="MainMenu")], (-90, 40), (250, 56),
           GREY, (1, 0), "NoAds", 24, pivot=(1, 0))
    button(s, "privacy", "main", "Privacy policy", [call("menu", "ppolicy", comp="MainMenu")], (80, 40), (250, 56),
           PANEL, (0, 0), "Privacy", 22, pivot=(0, 0))

    # Exit confirmation, with the medium rectangle while it is up: beside it on the right, below the banner.
    s.add("exit", "ExitPanel", "menu", active=False,
          components=[rect((-10, -BANNER_STRIP - 20), (SIDE_PANEL, 300), (1, 1), pivot=(1, 1)), image(PANEL),
                      tween("bringToTop", time=0.6), {"type": "Big_BannerADExit"}])
    label(s, "exit_q", "exit", "Leave Skyrope?", 34, WHITE, rect((0, 80), (320, 70)), name="Question")
    button(s, "exit_yes", "exit", "Yes", [call("menu", "quit", comp="MainMenu")], (-80, -60), (140, 76), ACCENT,
           name="Yes")
    button(s, "exit_no", "exit", "No", [call("menu", "OnClickExitNoBtn", comp="MainMenu")], (80, -60), (140, 76),
           BLUE, name="No", extra=[BACK])

    # Settings: the two volume sliders, beside the medium rectangle on the right, below the banner.
    s.add("settings", "SettingsPanel", "menu", active=False,
          components=[rect((-10, -BANNER_STRIP - 20), (SIDE_PANEL, 560), (1, 1), pivot=(1, 1)), image(PANEL),
                      tween("bringToDown", time=0.6), {"type": "Big_BannerAD"}])
    label(s, "settings_t", "settings", "Settings", 44, WHITE, rect((0, 220), (320, 70)), name="Title")
    for i, (id, caption) in enumerate([("vol1", "Music"), ("vol2", "Sound")]):
        y = 120 - i * 130
        label(s, id + "_caption", "settings", caption, 30, SOFT, rect((0, y), (280, 44)), align="MiddleLeft",
              name=caption + "Label")
        s.add(id, caption + "Slider", "settings",
              components=[rect((0, y - 56), (260, 24)), image(GREY),
                          {"type": "Slider", "value": 1, "fillRect": ref(id + "_fill", "RectTransform"),
                           "handleRect": ref(id + "_knob", "RectTransform")}])
        s.add(id + "_fill", "Fill", id, components=[stretch(), image(ACCENT, raycastTarget=False)])
        s.add(id + "_knob", "Handle", id, components=[rect((0, 0), (40, 40)), image(WHITE, raycastTarget=False)])
    button(s, "settings_ok", "settings", "OK", [call("menu", "OnClicksettingokBtn", comp="MainMenu")], (0, -200),
           (220, 76), ACCENT, name="Ok", extra=[BACK])


    # Skin shop: the hero shows through the middle.
    shop_fields = {"type": "Shop", "NextBtn": ref("next"), "PreviousBtn": ref("prev"), "PriceBtn": ref("buy"),
                   "SelectBtn": ref("select"), "NoAdPanel": ref("short"),
                   "Skins": skin_textures(), "SkinPrice": [p for _, p in SKINS],
                   "PriceText": ref("price", "Text"), "Playerm": "material:hero", "levelpanel": ref("levels"),
                   "ShortText": ref("short_why", "Text")}
    canvas(s, "shop", "ShopCanvas", 1, active=False, extra=[shop_fields])
    # The top bar below the banner's strip, so the purse is never under the banner.
    s.add("shop_top", "TopBar", "shop", components=[rect((0, -BANNER_STRIP), (0, 100), (0, 1), (1, 1), (0.5, 1)),
                                                    image(PANEL)])
    label(s, "shop_t", "shop_top", "Choose your suit", 40, WHITE, name="Title")
    s.add("cash", "Cash", "shop_top", components=[rect((-30, 0), (150, 60), (1, 0.5), pivot=(1, 0.5)),
                                                  text("0", 34, GOLD, "MiddleLeft"),
                                                  {"type": "cashText", "CoinText": ref("cash", "Text")}])
    # A bare number in the corner says nothing to a new player: the purse is named as on the menu.
    label(s, "cash_caption", "shop_top", "Coins", 26, GOLD, rect((-190, 0), (110, 60), (1, 0.5), pivot=(1, 0.5)),
          align="MiddleRight", name="CashCaption")
    button(s, "home", "shop_top", "Home", [call("shop", "SceneHome", comp="Shop")], (40, 0), (170, 64), GREY,
           (0, 0.5), "Home", 28, pivot=(0, 0.5), extra=[BACK])
    button(s, "prev", "shop", "<", [call("shop", "Previous", comp="Shop")], (90, 0), (110, 140), BLUE, (0, 0.5),
           "Previous", 64, pivot=(0, 0.5), extra=[tween("slideToLeftSide", time=0.5)])
    button(s, "next", "shop", ">", [call("shop", "Next", comp="Shop")], (-90, 0), (110, 140), BLUE, (1, 0.5),
           "Next", 64, pivot=(1, 0.5), extra=[tween("slideToRightSide", time=0.5)])
    s.add("buy", "Buy", "shop", components=[rect((0, 60), (360, 90), (0.5, 0), pivot=(0.5, 0)), image(GOLD),
                                             {"type": "Button", "onClick": [call("shop", "BuySkin", comp="Shop")]}])
    label(s, "buy_caption", "buy", "Buy", 28, NIGHT, rect((-80, 0), (140, 90)), name="Caption")
    label(s, "price", "buy", "0", 36, NIGHT, rect((70, 0), (180, 90)), name="Price")
    button(s, "select", "shop", "Select", [call("shop", "SelectedSkin", comp="Shop"),
                                           call("shop", "SetActive", False, comp="Transform")], (0, 60), (360, 90), ACCENT,
           (0.5, 0), "Select", 36, pivot=(0.5, 0))
    # Short of coins: a coin reward by ad instead.
    s.add("short", "NotEnoughCoins", "shop", active=False,
          components=[rect((0, 0), (520, 340)), image(PANEL),
                      {"type": "RewardCoins", "RewardPanel": ref("rewarded"), "NoCoinPanel": ref("short")}])
    label(s, "short_t", "short", "Not enough coins", 42, WHITE, rect((0, 125), (500, 60)), name="Title")
    label(s, "short_why", "short", "", 24, SOFT, rect((0, 55), (480, 76)), name="Why")
    button(s, "short_ad", "short", "Watch an ad: +200", [call("short", "CoinsReward", comp="RewardCoins")], (0, -40),
           (420, 76), ACCENT, name="WatchAd", font=28)
    button(s, "short_close", "short", "Close", [call("short", "SetActive", False, comp="Transform")], (0, -125),
           (220, 64), GREY, name="Close", font=26, extra=[BACK])
    s.add("rewarded", "RewardPanel", "shop", active=False, components=[rect((0, 200), (500, 90)), image(GOLD)])
    label(s, "rewarded_t", "rewarded", "+200 coins!", 40, NIGHT, name="Label")

    # Level selection: fifteen buttons, five by three, each with a lock badge.
    canvas(s, "levelcanvas", "LevelCanvas", 2)
    lock_entries = []
    s.add("levels", "LevelSelection", "levelcanvas", active=False, components=[stretch(), image(NIGHT)])
    label(s, "levels_t", "levels", "Select a level", 46, WHITE, rect((0, -BANNER_STRIP - 60), (800, 70), (0.5, 1)),
          name="Title")
    grid = s.add("grid", "Grid", "levels", components=[rect(GRID_AT, GRID_SIZE), tween("bringToDown", time=0.6)])
    for i in range(LEVELS):
        button(s, "lvl%d" % i, grid, str(i + 1), [call("menu", "LoadScene", i, "MainMenu")], grid_cell(i), LEVEL_BUTTON,
               BLUE, name="Level%d" % (i + 1), font=46)
        lock_badge(s, i, "levels")
        # The list's entries keep their per-level keys; the padlocks follow "Unlocked" like the buttons.
        lock_entries.append({"LevelName": "Level %d" % (i + 1), "Id": i + 1})
    s.objects[[o["id"] for o in s.objects].index("levels")]["components"].append(
        {"type": "LeveLSelection", "Levels": lock_entries})
    level_locks(s, "levels", "levels")
    button(s, "back", "levels", "Back", [call("menu", "OnClickBackButton", comp="MainMenu")], (40, 40), (200, 70),
           GREY, (0, 0), "Back", 30, pivot=(0, 0), extra=[BACK])
    # The loading panel of a level start, in front of the shop and the level selection.
    s.add("loading", "Loading", "levelcanvas", active=False, components=[stretch(), image(NIGHT)])
    label(s, "loading_t", "loading", "Loading...", 56, WHITE, name="Label")
    button(s, "more_levels", "levels", "All levels", [call("menu", "interad", comp="MainMenu")], (-40, 40), (240, 70),
           BLUE, (1, 0), "AllLevels", 28, pivot=(1, 0))
    s.write("Main Menu")


# ------------------------------------------------------------------ levelscene

def levelscene():
    s = Scene()
    camera(s)
    s.add("control", "Control", components=[{"type": "MenuCONTROL"}, {"type": "nextscene", "enabled": False}])
    canvas(s, "ui", "LevelCanvas")
    backdrop(s, "ui")
    label(s, "title", "ui", "All levels", 46, WHITE, rect((0, -BANNER_STRIP - 60), (800, 70), (0.5, 1)), name="Title")
    entries = []
    s.add("list", "List", "ui", components=[rect(GRID_AT, GRID_SIZE)])
    for i in range(LEVELS):
        # Picking stores the level, then the gameplay scene loads by name.
        button(s, "lvl%d" % i, "list", str(i + 1),
               [call("list", "SelectLevel", i, "LeveLSelection"), call("control", "LoadScene", comp="MenuCONTROL")],
               grid_cell(i), LEVEL_BUTTON, BLUE, name="Level%d" % (i + 1), font=46)
        lock_badge(s, i, "list")
        entries.append({"LevelName": "Level %d" % (i + 1), "Id": i + 1})
    s.objects[[o["id"] for o in s.objects].index("list")]["components"].append({"type": "LeveLSelection", "Levels": entries})
    level_locks(s, "list", "ui")
    button(s, "back", "ui", "Menu", [call("control", "loadscene", comp="nextscene")], (40, 40), (200, 70), GREY,
           (0, 0), "Back", 30, pivot=(0, 0), extra=[BACK])
    s.write("levelscene")


def main():
    write_skins()
    splash()
    loading()
    main_menu()
    levelscene()
    if CHECK and STALE:
        print("make_front.py: not what the generator writes: " + ", ".join(STALE), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
