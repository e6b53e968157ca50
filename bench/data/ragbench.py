"""The retrieval benchmarks in plain Python, each list kept once with a set
beside it: a tag lookup over notes whose texts are already read, and the
analysis of a long query (keywords, built-in names, intent and hints)."""
import json
import os
import shutil
import tempfile

import span

STOP = set("a an the is are was were be been being have has had do does did will would could should may might "
           "shall can need dare ought i me my we our you your he she it they them that this these those what which "
           "who whom where when why how of in to for with on at from by".split())
FILLER = set("create make build want need please help show using like just some".split())
INTENTS = [
    ("database", "database sqlite query table sql crud record field select insert update delete schema row column index"),
    ("console", "console text print println input command cli terminal output prompt stdin stdout hello"),
    ("network", "http api request web fetch download url post get rest endpoint server client upload socket response header"),
    ("data", "file json csv xml read write parse data load save import export config ini array dictionary list sort filter record struct"),
    ("gui", "form window button gui app applet interface screen dialog visual click menu toolbar panel label edit checkbox "
            "combobox listbox image widget layout control textbox input display radio switch slider trackbar progress grid "
            "table memo speedbutton tab"),
    ("shape", "draw shape circle rectangle ellipse line arc pie path polygon round canvas paint graphic"),
    ("game", "game score player collision sprite level enemy health lives random physics bounce"),
    ("system", "os platform environment system process execute shell directory path date time clipboard regex timer base64 gzip zip"),
    ("animation", "animate move fade rotate transition effect tween interpolate keyframe timeline color glow blur ripple swirl"),
]
INTENTS = [(name, words.split()) for name, words in INTENTS]


def lower(s):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in s)


def once(items):
    taken, out = set(), []
    for x in items:
        if x not in taken:
            taken.add(x)
            out.append(x)
    return out


def analyze(query, func_index=frozenset()):
    low = lower(query)
    kept = "".join(c if c.isalnum() or c in "_#$ " else " " for c in low)
    keywords = once(w for w in (p.strip() for p in kept.split(" ") if p)
                    if len(w) >= 2 and w not in STOP and w not in FILLER)
    names = []
    for piece in low.replace(",", " ").replace(";", " ").replace("(", " ").replace(")", " ").split(" "):
        piece = piece.strip()
        if not piece:
            continue
        if piece.endswith(("#", "$")) or piece in func_index:
            names.append(piece)
    names = once(names)
    best, best_score = None, 0
    for name, words in INTENTS:
        score = 0
        for k in keywords:
            for w in words:
                score += 1 if k == w else 0.5 if (w in k or k in w) else 0
        if best is None or score > best_score:
            best, best_score = name, score
    intent = best if best_score >= 1 else ""
    follow = any(p in low for p in ("also", "change", "modify", "add to", "update"))
    return {"query": query, "intent": intent, "is_followup": follow, "keywords": keywords,
            "function_names": names, "library_hints": []}


def analyze_words(count):
    """rag_analyze$ of a query of `count` distinct words."""
    n = span.size(count)
    query = " ".join(f"w{i}$" for i in range(1, n + 1))
    span.start()
    text = json.dumps(analyze(query), separators=(",", ":"), ensure_ascii=False)
    print(len(text))
    span.report()


def tags(count):
    """rag_tags$ over `count` notes that all carry two tags, their texts
    already read."""
    n = span.size(count)
    kb = tempfile.mkdtemp(prefix="tovik-bench-rag-tags-")
    with open(os.path.join(kb, "note.md"), "w", encoding="utf-8", newline="") as f:
        f.write("A note.\r\n")  # savetext$ writes CR LF
    docs = [{"id": f"n{i}", "path": "note.md", "title": f"Note {i}", "tags": ["note", "memo"]} for i in range(n)]
    with open(os.path.join(kb, "index.json"), "w", encoding="utf-8") as f:
        json.dump({"documents": docs}, f)
    with open(os.path.join(kb, "index.json"), encoding="utf-8") as f:
        docs = json.load(f)["documents"]
    tag_index = {}
    for number, d in enumerate(docs):
        for t in d["tags"]:
            tag_index.setdefault(t.strip().lower(), []).append(number)
    texts = {}
    for d in docs:
        with open(os.path.join(kb, d["path"]), encoding="utf-8", newline="") as f:
            texts[d["id"]] = f.read()

    span.start()
    taken, order = set(), []
    for tag in "note,memo".split(","):
        for number in tag_index.get(tag.strip().lower(), []):
            if number not in taken:
                taken.add(number)
                order.append(number)
    results = [(docs[i], texts[docs[i]["id"]]) for i in order]
    text = "\r\n\r\n".join("### " + d["title"] + " (score: 3.0)\r\n" + content for d, content in results)
    print(len(text))
    span.report()
    shutil.rmtree(kb)
