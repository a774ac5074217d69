"""The scene document the content generators build: objects in file order,
written one object per line so a regenerated scene diffs line by line."""
import io
import json


class Scene:
    def __init__(self):
        self.objects = []
        self.ids = set()

    def add(self, id, name=None, parent=None, pos=None, rot=None, scale=None, active=True, tag=None, layer=None,
            components=()):
        assert id not in self.ids, id
        self.ids.add(id)
        o = {"id": id, "name": name or id}
        if tag:
            o["tag"] = tag
        if layer:
            o["layer"] = layer
        if not active:
            o["active"] = False
        if parent:
            o["parent"] = "#" + parent
        if pos is not None:
            o["position"] = list(pos)
        if rot is not None:
            o["rotation"] = list(rot)
        if scale is not None:
            o["scale"] = list(scale)
        o["components"] = list(components)
        self.objects.append(o)
        return id

    def get(self, id):
        return next(o for o in self.objects if o["id"] == id)

    def text(self, extra=None):
        """The file's text: the top-level keys of `extra` first, then the objects."""
        f = io.StringIO()
        f.write("{")
        for k, v in (extra or {}).items():
            f.write(json.dumps(k) + ": " + json.dumps(v) + ", ")
        f.write('"objects": [\n')
        f.write(",\n".join("  " + json.dumps(o) for o in self.objects))
        f.write("\n]}\n")
        return f.getvalue()


def ref(id, comp=None):
    return "#" + id + ("/" + comp if comp else "")


def call(target, op, arg=None, comp=None):
    b = {"target": ref(target, comp), "call": op}
    if arg is not None:
        b["arg"] = arg
    return b
