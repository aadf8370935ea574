#!/usr/bin/env python3
"""Prints one line on fontconfig as a program starting now finds it: its
version, how many configuration files it reads, and whether every font folder
has a valid cache. A folder without one (none written yet, or the folder
changed since) is scanned font by font at every start of every program that
uses fontconfig, until a program allowed to write the cache writes it.

Reads only: the configuration is loaded without its fonts, so nothing is
scanned and no cache is written (fontconfig writes a missing cache when it
loads the fonts themselves, wherever it may)."""
import ctypes
import os

fc = ctypes.CDLL("libfontconfig.so.1")
for name, result, args in [
    ("FcInitLoadConfig", ctypes.c_void_p, []),
    ("FcConfigGetFontDirs", ctypes.c_void_p, [ctypes.c_void_p]),
    ("FcConfigGetConfigFiles", ctypes.c_void_p, [ctypes.c_void_p]),
    ("FcStrListNext", ctypes.c_char_p, [ctypes.c_void_p]),
    ("FcStrListDone", None, [ctypes.c_void_p]),
    ("FcDirCacheLoad", ctypes.c_void_p, [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]),
    ("FcDirCacheUnload", None, [ctypes.c_void_p]),
    ("FcConfigDestroy", None, [ctypes.c_void_p]),
    ("FcGetVersion", ctypes.c_int, []),
]:
    getattr(fc, name).restype = result
    getattr(fc, name).argtypes = args


def strings(string_list):
    out = []
    while (s := fc.FcStrListNext(string_list)) is not None:
        out.append(s.decode())
    fc.FcStrListDone(string_list)
    return out


config = fc.FcInitLoadConfig()
folders = []
for top in strings(fc.FcConfigGetFontDirs(config)):
    for here, _, _ in os.walk(top, followlinks=True):
        folders.append(here)


def cached(folder):
    # Loads only a cache that exists and is not older than its folder.
    cache = fc.FcDirCacheLoad(folder.encode(), config, None)
    if cache:
        fc.FcDirCacheUnload(cache)
    return bool(cache)


stale = [f for f in folders if not cached(f)]
files = strings(fc.FcConfigGetConfigFiles(config))
v = fc.FcGetVersion()
state = (f"warm ({len(folders)} font folders, each with a valid cache)" if not stale else
         f"COLD: {len(stale)} of {len(folders)} font folders without a valid cache, scanned at every start "
         f"({' '.join(stale)})")
print(f"fontconfig {v // 10000}.{v // 100 % 100}.{v % 100}, {len(files)} configuration files; font cache {state}")
fc.FcConfigDestroy(config)
