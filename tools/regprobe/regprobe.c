/*
 * regprobe: measures how the Windows registry treats REG_SZ values under
 * HKEY_LOCAL_MACHINE\SOFTWARE\DERIVIDIDE, so that the SQLite-backed key we
 * use on Linux can behave the same way.
 *
 * Build: x86_64-w64-mingw32-gcc -municode -static -O2 -o regprobe.exe regprobe.c
 * Run:   wine regprobe.exe [path-of-fold-table.inc]
 *
 * Everything is done in scratch subkeys of HKLM\SOFTWARE\DERIVIDIDE\regprobe,
 * which is removed again at the end.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* Runs a series of experiments on registry values and prints what each call returned; it asserts
   nothing, so the output has to be read. wmain opens g_root, and each probe then takes an empty
   subkey from fresh_key, writes, queries and enumerates in it, and gives it back through drop_key.
   Probes therefore do not depend on each other's order, but each needs g_root set. probe_fold
   alone also fills the file-wide 64K tables, one slot per UTF-16 code unit, and can turn them into
   a C++ lookup table on disk. */
static const WCHAR kBase[] = L"SOFTWARE\\DERIVIDIDE";
/* Set by wmain before the first probe. fresh_key and drop_key work relative to it, so the
   deletions they make cannot reach values stored directly in the parent key. */
static HKEY g_root; /* HKLM\SOFTWARE\DERIVIDIDE\regprobe */

/* A code outside this list gives "?", which is why it is printed next to the number, through RC,
   rather than instead of it. */
static const char *errname(LONG rc)
{
    switch (rc) {
    case ERROR_SUCCESS: return "ERROR_SUCCESS";
    case ERROR_FILE_NOT_FOUND: return "ERROR_FILE_NOT_FOUND";
    case ERROR_ACCESS_DENIED: return "ERROR_ACCESS_DENIED";
    case ERROR_INVALID_HANDLE: return "ERROR_INVALID_HANDLE";
    case ERROR_NOT_ENOUGH_MEMORY: return "ERROR_NOT_ENOUGH_MEMORY";
    case ERROR_OUTOFMEMORY: return "ERROR_OUTOFMEMORY";
    case ERROR_INVALID_PARAMETER: return "ERROR_INVALID_PARAMETER";
    case ERROR_INSUFFICIENT_BUFFER: return "ERROR_INSUFFICIENT_BUFFER";
    case ERROR_FILENAME_EXCED_RANGE: return "ERROR_FILENAME_EXCED_RANGE";
    case ERROR_MORE_DATA: return "ERROR_MORE_DATA";
    case ERROR_NO_MORE_ITEMS: return "ERROR_NO_MORE_ITEMS";
    case ERROR_NOACCESS: return "ERROR_NOACCESS";
    case ERROR_BADKEY: return "ERROR_BADKEY";
    case ERROR_CANTREAD: return "ERROR_CANTREAD";
    case ERROR_CANTWRITE: return "ERROR_CANTWRITE";
    case ERROR_REGISTRY_CORRUPT: return "ERROR_REGISTRY_CORRUPT";
    case ERROR_KEY_DELETED: return "ERROR_KEY_DELETED";
    case ERROR_BUFFER_OVERFLOW: return "ERROR_BUFFER_OVERFLOW";
    default: return "?";
    }
}

/* Expands to two printf arguments, so each use needs "%ld %s" in the format. The argument is
   evaluated twice: pass a variable holding the result, not the registry call itself. */
#define RC(rc) (long)(rc), errname(rc)

/* Unlisted types give "?". That covers the made-up type 0x12345 which probe_types writes, so
   show_query prints the number as well. */
static const char *typename_(DWORD t)
{
    switch (t) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    default: return "?";
    }
}

/* Returns an open handle to an empty subkey of g_root. The caller owns it and must hand it to
   drop_key under the same name. Failure to create it ends the whole run, since results from a key
   that does not exist would mean nothing. */
static HKEY fresh_key(const WCHAR *name)
{
    HKEY k;
    DWORD disp;
    LONG rc;
    /* Clears what an earlier use of the name left behind. The result is ignored because a missing
       subkey is the ordinary case. */
    RegDeleteTreeW(g_root, name);
    rc = RegCreateKeyExW(g_root, name, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, &disp);
    if (rc != ERROR_SUCCESS) {
        printf("FATAL: RegCreateKeyExW(%ls) -> %ld %s\n", name, RC(rc));
        exit(1);
    }
    return k;
}

/* Closes the handle before deleting, so the probe no longer holds the key while its tree is
   removed. The handle must not be used afterwards. */
static void drop_key(HKEY k, const WCHAR *name)
{
    RegCloseKey(k);
    RegDeleteTreeW(g_root, name);
}

/* Prints at most max of the n bytes, then "..." if some were left out. The caller has to make sure
   that the smaller of n and max lies within its buffer. */
static void hexdump(const BYTE *p, DWORD n, DWORD max)
{
    DWORD i;
    for (i = 0; i < n && i < max; i++) printf("%02x", p[i]);
    if (n > max) printf("...");
}

/* Stores the string with its terminator: "abc" goes in as (3 + 1) * 2 = 8 bytes. wcslen stops at
   the first NUL, so data with an embedded or missing terminator has to go through RegSetValueExW
   directly, as probe_types does. */
static LONG set_sz(HKEY k, const WCHAR *name, const WCHAR *s)
{
    return RegSetValueExW(k, name, 0, REG_SZ, (const BYTE *)s, (DWORD)((wcslen(s) + 1) * sizeof(WCHAR)));
}

/* Query a value; returns rc, fills type/size, data copied into buf (if any). */
static LONG query(HKEY k, const WCHAR *name, DWORD *type, BYTE *buf, DWORD *size)
{
    /* size is the buffer's capacity in bytes on the way in and the data's size on the way out.
       Callers must set it again before each query, or the previous result becomes the next
       capacity. */
    return RegQueryValueExW(k, name, NULL, type, buf, size);
}

/* Returns the number of values in the key. The optional outputs are the longest value name, in
   characters without the terminator, and the largest data, in bytes; pass NULL for those not
   wanted. */
static DWORD value_count(HKEY k, DWORD *maxname, DWORD *maxdata)
{
    DWORD n = 0, mn = 0, md = 0;
    RegQueryInfoKeyW(k, NULL, NULL, NULL, NULL, NULL, NULL, &n, &mn, &md, NULL, NULL);
    if (maxname) *maxname = mn;
    if (maxdata) *maxdata = md;
    return n;
}

/* ------------------------------------------------------------------ */
/* a. folding of value names                                            */

typedef WCHAR(WINAPI *RtlUpcaseUnicodeChar_t)(WCHAR);
typedef LPWSTR(WINAPI *CharUpperW_t)(LPWSTR);

static unsigned short g_last[0x10000];   /* last writer that query {c} resolves to */
static unsigned short g_stored[0x10000]; /* stored (enumerated) name of class keyed by last writer */
/* g_rtl, g_user and g_lcmap hold the uppercase of each code unit according to three different
   Windows functions. same_partition compares each of them with the grouping found in g_last. */
static unsigned short g_rtl[0x10000];
static unsigned short g_user[0x10000];
static unsigned short g_lcmap[0x10000];
/* The unit that stands for the whole class of the index. Two units name the same value exactly
   when their entries here are equal, and a unit that maps to itself needs no row in the generated
   table. */
static unsigned short g_rep[0x10000];
/* Indexed by the class's last writer, so slots of other units stay 0. probe_fold adds to it
   without clearing and relies on static zero initialisation, so it can run only once per process. */
static unsigned int g_size[0x10000];

/* Does partition "by g_last" equal partition "by up[]" ? */
static int same_partition(const unsigned short *up, const char *what)
{
    /* Static because the two arrays take 512 KB together, which is a lot for a stack. */
    static int key_of_class[0x10000]; /* class(last) -> up value */
    static int class_of_key[0x10000]; /* up value -> class(last) */
    unsigned c;
    int bad = 0;
    /* The arrays keep their contents between the three calls and must be emptied each time. -1
       marks a free slot and cannot be mistaken for a code unit, as those run from 0 to FFFF. */
    for (c = 0; c < 0x10000; c++) key_of_class[c] = class_of_key[c] = -1;
    for (c = 1; c < 0x10000; c++) {
        unsigned w = g_last[c], u = up[c];
        /* First direction: units in one registry class must share one uppercase value. The first
           member met sets it and later ones are compared. If A and a both resolve to 0061, A
           records 0041 for that class and a must then give 0041 too. */
        if (key_of_class[w] < 0)
            key_of_class[w] = u;
        else if (key_of_class[w] != (int)u) {
            /* Only the first 20 mismatches are printed, but bad counts them all. It is shared with
               the check below, so one unit can add two. */
            if (bad++ < 20) printf("  %s: U+%04X in registry class of U+%04X but %s gives %04X vs %04X\n",
                                   what, c, w, what, u, key_of_class[w]);
        }
        /* Reverse direction: two registry classes must not share an uppercase value. Without it, a
           function mapping everything to one value would pass the first check. */
        if (class_of_key[u] < 0)
            class_of_key[u] = w;
        else if (class_of_key[u] != (int)w) {
            if (bad++ < 20) printf("  %s: U+%04X maps to %04X like another class (registry classes %04X and %04X)\n",
                                   what, c, u, w, class_of_key[u]);
        }
    }
    printf("  partition by registry == partition by %s: %s (%d mismatches)\n", what, bad ? "NO" : "YES", bad);
    return bad == 0;
}

/* Finds which one-unit names the registry treats as equal by giving each name its own number as
   data. Equal names overwrite one another, so reading a name back yields the last unit written in
   its class. If A and a are equal, A stores "0041", a replaces it with "0061", and querying A
   returns "0061". */
static void probe_fold(const char *incpath)
{
    HKEY k = fresh_key(L"fold");
    WCHAR name[2], data[8], ename[64];
    DWORD c, i, n, setfail = 0, qfail = 0, t, sz, nlen;
    LONG rc;
    DWORD t0 = GetTickCount();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    RtlUpcaseUnicodeChar_t rtlup = (RtlUpcaseUnicodeChar_t)GetProcAddress(ntdll, "RtlUpcaseUnicodeChar");
    CharUpperW_t charup = user32 ? (CharUpperW_t)GetProcAddress(user32, "CharUpperW") : NULL;
    unsigned nclasses = 0, nbig = 0, entries = 0, nonidem = 0;

    printf("\n== a. value-name folding (all code units 1..FFFF, one value each, written in ascending order)\n");
    /* The ascending order matters: it makes the last writer of a class its largest member and the
       first writer its smallest, which the later steps build on. Unit 0 is left out because it
       would be the terminator, giving the empty name. */
    for (c = 1; c < 0x10000; c++) {
        name[0] = (WCHAR)c;
        name[1] = 0;
        swprintf(data, 8, L"%04X", (unsigned)c);
        rc = set_sz(k, name, data);
        /* The counter is only reached on a failure, so it counts them all while the message
           appears for the first ten. */
        if (rc != ERROR_SUCCESS && setfail++ < 10) printf("  set U+%04X -> %ld %s\n", (unsigned)c, RC(rc));
    }
    printf("  writes: %lu failed; took %lu ms\n", (unsigned long)setfail, (unsigned long)(GetTickCount() - t0));

    for (c = 1; c < 0x10000; c++) {
        name[0] = (WCHAR)c;
        name[1] = 0;
        /* Reset in each round because the query overwrites it with the size found. */
        sz = sizeof(data);
        rc = query(k, name, &t, (BYTE *)data, &sz);
        if (rc != ERROR_SUCCESS) {
            if (qfail++ < 10) printf("  query U+%04X -> %ld %s\n", (unsigned)c, RC(rc));
            /* A unit that could not be read is made its own last writer, so the tables below still
               have a valid class label for it. */
            g_last[c] = (unsigned short)c;
            continue;
        }
        g_last[c] = (unsigned short)wcstoul(data, NULL, 16);
    }
    printf("  reads: %lu failed\n", (unsigned long)qfail);

    n = value_count(k, NULL, NULL);
    printf("  distinct values in key after 65535 writes: %lu\n", (unsigned long)n);
    /* Walking by index works because nothing is written to or deleted from the key during the
       loop. */
    for (i = 0; i < n; i++) {
        DWORD dsz = sizeof(data);
        nlen = 64;
        rc = RegEnumValueW(k, i, ename, &nlen, NULL, &t, (BYTE *)data, &dsz);
        if (rc != ERROR_SUCCESS) {
            printf("  enum %lu -> %ld %s\n", (unsigned long)i, RC(rc));
            break;
        }
        /* Each name written was one unit long, so any other length means the registry changed it.
           Such a value is skipped, as ename[0] would not be the whole name. */
        if (nlen != 1) {
            printf("  enum %lu: name length %lu (expected 1)\n", (unsigned long)i, (unsigned long)nlen);
            continue;
        }
        /* The data names the last writer while ename holds the spelling the registry kept. Storing
           one under the other shows whether an overwrite changes the spelling. */
        g_stored[(unsigned short)wcstoul(data, NULL, 16)] = ename[0];
    }

    /* class sizes and consistency */
    for (c = 1; c < 0x10000; c++) g_size[g_last[c]]++;
    /* Only last writers have a nonzero size, so counting the nonzero slots counts the classes. */
    for (c = 1; c < 0x10000; c++) {
        if (g_size[c]) nclasses++;
        if (g_size[c] > 2) nbig++;
        /* A last writer must resolve to itself, otherwise its number could not serve as the label
           of the class. */
        if (g_last[g_last[c]] != g_last[c]) printf("  inconsistent: U+%04X -> %04X -> %04X\n", (unsigned)c, g_last[c], g_last[g_last[c]]);
    }
    printf("  equivalence classes: %u (classes with >2 members: %u)\n", nclasses, nbig);
    {
        /* stored name of each class should be its first writer = smallest member */
        static unsigned short minm[0x10000];
        unsigned firstkept = 0, other = 0;
        /* Runs downwards so that the smallest member is the last to write its slot and stays
           there. For a class of 0041 and 0061, slot 0061 first receives 0061 and ends as 0041. */
        for (c = 0xFFFF; c >= 1; c--) minm[g_last[c]] = (unsigned short)c;
        for (c = 1; c < 0x10000; c++)
            if (g_size[c] > 1) {
                if (g_stored[c] == minm[c])
                    firstkept++;
                else
                    other++;
            }
        printf("  multi-member classes whose enumerated name is the FIRST writer: %u, other: %u\n", firstkept, other);
    }

    /* upcase functions */
    for (c = 0; c < 0x10000; c++) {
        WCHAR ch = (WCHAR)c, buf1[2] = {(WCHAR)c, 0}, out[4];
        int r;
        /* If the function was not found, each unit maps to itself. The comparison below then
           reports mismatches instead of calling through a null pointer. */
        g_rtl[c] = rtlup ? rtlup(ch) : (WCHAR)c;
        /* CharUpperW takes a single character instead of a string when the upper part of the
           pointer is zero, and returns the result the same way. c never exceeds FFFF, so it is not
           followed as an address. */
        g_user[c] = charup ? (unsigned short)(ULONG_PTR)charup((LPWSTR)(ULONG_PTR)c) : (WCHAR)c;
        /* The length of 1 is passed explicitly, so one unit is mapped without its terminator.
           Anything but a one-unit result leaves the unit as it is. */
        r = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, buf1, 1, out, 4);
        g_lcmap[c] = (r == 1) ? out[0] : (WCHAR)c;
    }
    printf("  RtlUpcaseUnicodeChar %s, CharUpperW %s\n", rtlup ? "found" : "MISSING", charup ? "found" : "MISSING");
    same_partition(g_rtl, "RtlUpcaseUnicodeChar");
    same_partition(g_user, "CharUpperW");
    same_partition(g_lcmap, "LCMapStringW(INVARIANT,UPPERCASE)");
    /* The choice of representatives below applies the uppercase function once. This count shows
       whether applying it a second time would lead somewhere else. */
    for (c = 1; c < 0x10000; c++)
        if (g_rtl[g_rtl[c]] != g_rtl[c]) nonidem++;
    printf("  code units where RtlUpcase(RtlUpcase(c)) != RtlUpcase(c): %u\n", nonidem);

    /* canonical representative: the class's upcase if it is a member, else the smallest member */
    {
        static int chosen[0x10000];
        for (c = 0; c < 0x10000; c++) chosen[c] = -1;
        /* First pass: an uppercase value is accepted only if the registry puts it in the same
           class; otherwise the table would join units that the registry keeps apart. With 0041 and
           0061 in one class, 0041 maps to itself and is chosen, which leaves 0061 as the only
           table entry. */
        for (c = 1; c < 0x10000; c++) {
            unsigned w = g_last[c], u = g_rtl[c];
            if (chosen[w] < 0 && g_last[u] == w && u != 0) chosen[w] = (int)u;
        }
        /* Second pass, for classes where no member's uppercase lies in the class. It has to follow
           the complete first pass, or a small member would take the slot before a later member
           could offer a valid uppercase. */
        for (c = 1; c < 0x10000; c++) {
            unsigned w = g_last[c];
            if (chosen[w] < 0) chosen[w] = (int)c; /* ascending: smallest member */
        }
        for (c = 1; c < 0x10000; c++) {
            g_rep[c] = (unsigned short)chosen[g_last[c]];
            if (g_rep[c] != c) entries++;
        }
    }
    printf("  fold table entries (code units whose representative differs): %u\n", entries);

    /* list classes with more than two members, and a few samples */
    for (c = 1; c < 0x10000; c++)
        if (g_size[c] > 2) {
            unsigned d;
            printf("  class of size %u:", g_size[c]);
            /* c is a last writer here, since only those have a size, so comparing with g_last
               lists the members of its class. */
            for (d = 1; d < 0x10000; d++)
                if (g_last[d] == c) printf(" %04X", d);
            printf(" (rep %04X)\n", g_rep[c]);
        }
    {
        static const unsigned samples[] = {0x61, 0x41, 0xDF, 0x1E9E, 0xFF, 0x178, 0x131, 0x130, 0x69, 0x17F, 0x212A, 0x6B,
                                           0x3C2, 0x3C3, 0x3A3, 0x1C5, 0x1C4, 0x1C6, 0xB5, 0x39C, 0x3BC, 0x2C65, 0x23A,
                                           0xFF41, 0xFF21, 0xD801, 0xDC28, 0xDC00, 0x10D0, 0x1C90, 0xA7C0, 0xA7C1, 0x1F80, 0x1F88};
        unsigned s;
        printf("  samples (c: registry-rep rtlupcase charupper):");
        for (s = 0; s < sizeof samples / sizeof *samples; s++)
            printf("%s%04X:%04X/%04X/%04X", s % 6 ? "  " : "\n    ", samples[s], g_rep[samples[s]], g_rtl[samples[s]], g_user[samples[s]]);
        printf("\n");
    }

    /* The remaining steps need only the tables, and the later tests use subkeys of their own. */
    drop_key(k, L"fold");

    /* position independence and multi-unit names: for every entry, put the unit at
       the start, middle and end of a 3-unit name, write it, then read it back with
       the representative substituted. */
    {
        HKEY kp = fresh_key(L"pos");
        unsigned ok = 0, bad = 0, pos;
        WCHAR nm[4], q[4];
        for (c = 1; c < 0x10000; c++) {
            if (g_rep[c] == c) continue;
            for (pos = 0; pos < 3; pos++) {
                nm[0] = nm[1] = nm[2] = L'_';
                nm[3] = 0;
                nm[pos] = (WCHAR)c;
                /* Copies the terminator too. For a unit a with representative A at position 1, the
                   value is written as "_a_" and looked up as "_A_". */
                memcpy(q, nm, sizeof nm);
                q[pos] = g_rep[c];
                set_sz(kp, nm, L"x");
                sz = sizeof(data);
                rc = query(kp, q, &t, (BYTE *)data, &sz);
                if (rc == ERROR_SUCCESS)
                    ok++;
                else if (bad++ < 10)
                    printf("  pos %u U+%04X: %ld %s\n", pos, (unsigned)c, RC(rc));
                /* Removes the value so that the next lookup can only be answered by the name
                   written for it. A failed write is not reported separately; it shows up as not
                   found. */
                RegDeleteValueW(kp, nm);
            }
        }
        printf("  position test (every entry at start/middle/end of a 3-unit name): %u found, %u not found\n", ok, bad);

        /* a few multi-unit comparisons */
        {
            /* Each row is written under a and looked up under b. The surrogate pairs tell whether
               folding works on whole characters or on single units. The sharp s literal is split
               because a hex escape takes every hex digit that follows, and e is one. */
            static const struct {
                const WCHAR *a, *b;
                const char *label;
            } pairs[] = {
                {L"ab", L"AB", "\"ab\" vs \"AB\""},
                {L"Anna", L"aNNA", "\"Anna\" vs \"aNNA\""},
                {L"\xD801\xDC28", L"\xD801\xDC00", "U+10428 vs U+10400 (Deseret, surrogate pair)"},
                {L"\xD801\xDC28", L"\xD801\xDC28", "U+10428 vs itself"},
                {L"stra\x00DF"
                 L"e",
                 L"STRASSE", "\"strasse\" with sharp s vs \"STRASSE\""},
                {L"\x00DF", L"\x1E9E", "U+00DF vs U+1E9E"},
                {L"\xFB00", L"FF", "U+FB00 (ff ligature) vs \"FF\""},
                {L"e\x0301", L"\x00C9", "e+combining acute vs U+00C9 (no normalisation?)"},
                {L"\x00E9", L"\x00C9", "U+00E9 vs U+00C9"},
                {L"i", L"\x0130", "i vs U+0130"},
                {L"\x0131", L"I", "U+0131 vs I"},
                {L"k", L"\x212A", "k vs U+212A (Kelvin)"},
                {L"a ", L"a", "trailing space significant?"},
            };
            unsigned p;
            for (p = 0; p < sizeof pairs / sizeof *pairs; p++) {
                /* A new key for each pair, so that a match can only come from this pair's first
                   name. */
                HKEY km = fresh_key(L"multi");
                set_sz(km, pairs[p].a, L"x");
                sz = sizeof(data);
                rc = query(km, pairs[p].b, &t, (BYTE *)data, &sz);
                printf("  %-50s: %s (%ld %s)\n", pairs[p].label, rc == ERROR_SUCCESS ? "SAME value" : "different", RC(rc));
                drop_key(km, L"multi");
            }
        }
        drop_key(kp, L"pos");
    }

    if (incpath) {
        FILE *f = fopen(incpath, "w");
        unsigned col = 0;
        if (!f) {
            printf("  cannot write %s\n", incpath);
            /* Returning early leaves nothing behind: the scratch subkeys of this probe were
               dropped above. */
            return;
        }
        fprintf(f, "// Generated by tools/regprobe from Wine's registry: code units that name the same value.\n");
        fprintf(f, "// Value names are compared one UTF-16 code unit at a time; each unit listed here\n");
        fprintf(f, "// is equivalent to its 'to' unit (the uppercase member of its class). Units not listed\n");
        fprintf(f, "// map to themselves. Sorted by 'from'. %u entries.\n", entries);
        fprintf(f, "static constexpr struct { char16_t from, to; } kRegistryFold[] = {\n");
        /* Ascending order makes the rows sorted by their first unit. Units that stand for
           themselves are left out. */
        for (c = 1; c < 0x10000; c++) {
            if (g_rep[c] == c) continue;
            if (col == 0) fprintf(f, "   ");
            fprintf(f, " {0x%04X,0x%04X},", (unsigned)c, g_rep[c]);
            /* Six pairs make a line. Resetting col brings the indent back for the next pair, and a
               nonzero col after the loop means the last line still needs its newline. */
            if (++col == 6) {
                fprintf(f, "\n");
                col = 0;
            }
        }
        if (col) fprintf(f, "\n");
        fprintf(f, "};\n");
        fclose(f);
        printf("  wrote %s\n", incpath);
    }
}

/* ------------------------------------------------------------------ */

static void probe_keep_name(void)
{
    HKEY k = fresh_key(L"keep");
    WCHAR nm[32], d[32];
    DWORD nlen = 32, dsz = sizeof d, t, n;
    LONG rc;
    printf("\n== b. existing \"Anna\", then RegSetValueExW(\"ANNA\")\n");
    rc = set_sz(k, L"Anna", L"first");
    printf("  set Anna -> %ld %s\n", RC(rc));
    rc = set_sz(k, L"ANNA", L"second");
    printf("  set ANNA -> %ld %s\n", RC(rc));
    n = value_count(k, NULL, NULL);
    rc = RegEnumValueW(k, 0, nm, &nlen, NULL, &t, (BYTE *)d, &dsz);
    printf("  values: %lu; enum[0] -> %ld %s name=\"%ls\" data=\"%ls\"\n", (unsigned long)n, RC(rc), nm, d);
    /* delete through another spelling, then recreate: new spelling stored? */
    rc = RegDeleteValueW(k, L"aNNa");
    printf("  RegDeleteValueW(\"aNNa\") -> %ld %s, values now %lu\n", RC(rc), (unsigned long)value_count(k, NULL, NULL));
    set_sz(k, L"ANNA", L"third");
    /* Both sizes now hold the lengths from the previous call. Left alone, nlen would be 4 for
       "Anna", with no room for the terminator of another four-letter name. */
    nlen = 32;
    dsz = sizeof d;
    RegEnumValueW(k, 0, nm, &nlen, NULL, &t, (BYTE *)d, &dsz);
    printf("  after delete + set \"ANNA\": enum[0] name=\"%ls\" data=\"%ls\"\n", nm, d);
    /* enumeration order */
    RegDeleteValueW(k, L"ANNA");
    /* The names are picked so that the possible orders differ: by creation b, A, c, B2; by code
       unit A, B2, b, c; ignoring case A, b, B2, c. */
    set_sz(k, L"b", L"1");
    set_sz(k, L"A", L"2");
    set_sz(k, L"c", L"3");
    set_sz(k, L"B2", L"4");
    printf("  enumeration order after writing b, A, c, B2:");
    /* Has no upper bound of its own: the first call that does not succeed ends it, normally with
       ERROR_NO_MORE_ITEMS past the last value. */
    for (n = 0;; n++) {
        nlen = 32;
        dsz = sizeof d;
        if (RegEnumValueW(k, n, nm, &nlen, NULL, &t, (BYTE *)d, &dsz) != ERROR_SUCCESS) break;
        printf(" \"%ls\"", nm);
    }
    printf("\n");
    drop_key(k, L"keep");
}

/* Looks up and deletes a value that was never written. type and size start with recognisable
   contents, so the output shows whether a failed query touches them: 0xdead prints as 57005. The
   query with only NULLs is a pure test for existence. */
static void probe_missing(void)
{
    HKEY k = fresh_key(L"missing");
    BYTE buf[16];
    DWORD t = 0xdead, sz = sizeof buf;
    LONG rc;
    printf("\n== c. missing value\n");
    rc = query(k, L"nope", &t, buf, &sz);
    printf("  RegQueryValueExW(\"nope\") -> %ld %s; type=%lu size=%lu (unchanged? in: type=0xdead size=16)\n", RC(rc), (unsigned long)t, (unsigned long)sz);
    rc = query(k, L"nope", NULL, NULL, NULL);
    printf("  RegQueryValueExW(\"nope\", NULL, NULL, NULL) -> %ld %s\n", RC(rc));
    rc = RegDeleteValueW(k, L"nope");
    printf("  RegDeleteValueW(\"nope\") -> %ld %s\n", RC(rc));
    drop_key(k, L"missing");
}

static void probe_long(void)
{
    /* Lengths on both sides of 256, 16383 and 32767, to show at which step the answers change.
       16383 characters is the documented limit for a value name. */
    static const DWORD lens[] = {255, 256, 257, 16382, 16383, 16384, 32766, 32767, 32768, 65535, 1000000};
    unsigned i;
    printf("\n== d. long value names (name = N copies of 'n')\n");
    for (i = 0; i < sizeof lens / sizeof *lens; i++) {
        DWORD n = lens[i], t, sz, mn = 0, cnt;
        WCHAR *nm = malloc((n + 1) * sizeof(WCHAR));
        WCHAR d[8];
        LONG q0, s, q1, e = -1;
        DWORD elen = 0;
        /* A new key for each length keeps it to one value at most, so index 0 and the reported
           maximum length belong to this name. */
        HKEY k = fresh_key(L"long");
        DWORD j;
        for (j = 0; j < n; j++) nm[j] = L'n';
        nm[n] = 0;
        sz = sizeof d;
        /* Asked before the value exists, to tell a name that is merely missing from one that is
           refused for its length. */
        q0 = query(k, nm, &t, (BYTE *)d, &sz);
        s = set_sz(k, nm, L"v");
        sz = sizeof d;
        q1 = query(k, nm, &t, (BYTE *)d, &sz);
        cnt = value_count(k, &mn, NULL);
        if (cnt) {
            /* The buffer and elen switch at the same point, n + 64 = 100000 characters. For 65535
               both use the minimum, 200000 bytes for 100000 characters; for 1000000 they use
               1000064 characters. Changing one requires changing the other. */
            WCHAR *en = malloc((n + 64) * sizeof(WCHAR) > 200000 ? (n + 64) * sizeof(WCHAR) : 200000);
            DWORD dsz = sizeof d;
            elen = (n + 64) > 100000 ? (n + 64) : 100000;
            e = RegEnumValueW(k, 0, en, &elen, NULL, &t, (BYTE *)d, &dsz);
            free(en);
        }
        printf("  N=%-7lu query-before %ld %s | set %ld %s | query-after %ld %s | values=%lu maxNameLen=%lu",
               (unsigned long)n, RC(q0), RC(s), RC(q1), (unsigned long)cnt, (unsigned long)mn);
        if (cnt) printf(" enum %ld %s len=%lu", RC(e), (unsigned long)elen);
        printf("\n");
        drop_key(k, L"long");
        free(nm);
    }
    /* RegEnumValueW with a name buffer that is too small */
    {
        HKEY k = fresh_key(L"long");
        WCHAR en[8];
        DWORD elen = 4, t;
        LONG rc;
        set_sz(k, L"abcdefgh", L"v");
        rc = RegEnumValueW(k, 0, en, &elen, NULL, &t, NULL, NULL);
        printf("  RegEnumValueW(name \"abcdefgh\", buffer 4 chars) -> %ld %s, len=%lu\n", RC(rc), (unsigned long)elen);
        /* The name fills all eight characters and its terminator would need a ninth. This shows
           whether the terminator counts towards the space required. */
        elen = 8;
        rc = RegEnumValueW(k, 0, en, &elen, NULL, &t, NULL, NULL);
        printf("  RegEnumValueW(name \"abcdefgh\", buffer 8 chars = no room for NUL) -> %ld %s, len=%lu\n", RC(rc), (unsigned long)elen);
        drop_key(k, L"long");
    }
}

/* Queries the same value three ways: without a buffer, with 64 bytes and with a single byte. Each
   query has its own type and size variables, since a call may overwrite them and the results are
   printed together. */
static void show_query(HKEY k, const WCHAR *nm, const char *label)
{
    BYTE buf[64];
    DWORD t = 0xdead, sz = 0;
    LONG rc, rc2, rc3;
    DWORD t2 = 0xdead, sz2 = sizeof buf, sz3 = 1, t3 = 0xdead;
    /* Bytes the query does not write stay cc, so the dump can tell an added terminator from
       untouched memory. */
    memset(buf, 0xCC, sizeof buf);
    rc = query(k, nm, &t, NULL, &sz);
    rc2 = query(k, nm, &t2, buf, &sz2);
    {
        BYTE small[1];
        rc3 = query(k, nm, &t3, small, &sz3);
    }
    printf("  %-28s size-query %ld %s type=%lu(%s) size=%lu | full read %ld %s size=%lu data=",
           label, RC(rc), (unsigned long)t, typename_(t), (unsigned long)sz, RC(rc2), (unsigned long)sz2);
    /* Shows two bytes past the reported size, where an added terminator would appear, as long as
       they lie inside the buffer. The limit of 40 keeps the dump within its 64 bytes whatever size
       was reported. */
    hexdump(buf, sz2 + 2 <= sizeof buf ? sz2 + 2 : sz2, 40);
    printf(" | 1-byte buffer %ld %s size=%lu\n", RC(rc3), (unsigned long)sz3);
}

/* Writes values of many types and shapes first and reads them back afterwards with show_query.
   Most go through RegSetValueExW directly, because set_sz can only produce well-formed strings. */
static void probe_types(void)
{
    HKEY k = fresh_key(L"types");
    DWORD dw = 0x12345678;
    ULONGLONG qw = 0x1122334455667788ULL;
    BYTE bin[5] = {1, 2, 3, 4, 5};
    /* The literal's own terminator follows the written one, giving the double NUL that ends a
       REG_MULTI_SZ: 9 characters, 18 bytes. */
    static const WCHAR multi[] = L"one\0two\0";
    static const WCHAR expand[] = L"%TEMP%\\x";
    static const WCHAR noterm[] = L"abc";
    static const WCHAR emb[] = L"ab\0cd";
    LONG rc;
    printf("\n== e. values of other types / odd REG_SZ (full read uses a 64-byte buffer pre-filled with CC; dump shows size+2 bytes)\n");
    rc = RegSetValueExW(k, L"dword", 0, REG_DWORD, (BYTE *)&dw, 4);
    printf("  set REG_DWORD -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"qword", 0, REG_QWORD, (BYTE *)&qw, 8);
    printf("  set REG_QWORD -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"binary", 0, REG_BINARY, bin, 5);
    printf("  set REG_BINARY -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"multi", 0, REG_MULTI_SZ, (BYTE *)multi, sizeof multi);
    printf("  set REG_MULTI_SZ -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"expand", 0, REG_EXPAND_SZ, (BYTE *)expand, sizeof expand);
    printf("  set REG_EXPAND_SZ -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"none", 0, REG_NONE, NULL, 0);
    printf("  set REG_NONE 0 bytes -> %ld %s\n", RC(rc));
    /* This write and the next two separate the role of the pointer from that of the size: a valid
       pointer with no bytes, NULL with no bytes, and NULL with a claimed size of 4. */
    rc = RegSetValueExW(k, L"sz0", 0, REG_SZ, (const BYTE *)L"", 0);
    printf("  set REG_SZ 0 bytes (ptr) -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"sz0null", 0, REG_SZ, NULL, 0);
    printf("  set REG_SZ 0 bytes (NULL) -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"sznull4", 0, REG_SZ, NULL, 4);
    printf("  set REG_SZ NULL data, 4 bytes -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"szempty", 0, REG_SZ, (const BYTE *)L"", 2);
    printf("  set REG_SZ \"\" (2 bytes) -> %ld %s\n", RC(rc));
    /* The array does end in a NUL, but the count of 6 covers only the three letters. The next
       write passes 5, which cuts the last letter in half. */
    rc = RegSetValueExW(k, L"noterm", 0, REG_SZ, (const BYTE *)noterm, 6);
    printf("  set REG_SZ \"abc\" 6 bytes (no NUL) -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"odd", 0, REG_SZ, (const BYTE *)noterm, 5);
    printf("  set REG_SZ 5 bytes (odd) -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"embedded", 0, REG_SZ, (const BYTE *)emb, sizeof emb);
    printf("  set REG_SZ \"ab\\0cd\\0\" 12 bytes -> %ld %s\n", RC(rc));
    rc = RegSetValueExW(k, L"badtype", 0, 0x12345, (const BYTE *)noterm, 6);
    printf("  set type 0x12345 -> %ld %s\n", RC(rc));
    show_query(k, L"dword", "REG_DWORD");
    show_query(k, L"qword", "REG_QWORD");
    show_query(k, L"binary", "REG_BINARY 5 bytes");
    show_query(k, L"multi", "REG_MULTI_SZ one,two");
    show_query(k, L"expand", "REG_EXPAND_SZ %TEMP%\\x");
    show_query(k, L"none", "REG_NONE 0 bytes");
    show_query(k, L"sz0", "REG_SZ 0 bytes");
    show_query(k, L"sz0null", "REG_SZ 0 bytes (NULL)");
    show_query(k, L"sznull4", "REG_SZ NULL,4");
    show_query(k, L"szempty", "REG_SZ \"\"");
    show_query(k, L"noterm", "REG_SZ abc no NUL");
    show_query(k, L"odd", "REG_SZ 5 bytes");
    show_query(k, L"embedded", "REG_SZ ab\\0cd");
    show_query(k, L"badtype", "type 0x12345");
    /* exact-size buffer for a normal string */
    {
        WCHAR buf[4];
        /* Two bytes short of the 8 that set_sz stores for "abc", although the array itself could
           hold them all. */
        DWORD t, sz = 6;
        set_sz(k, L"abc", L"abc");
        rc = query(k, L"abc", &t, (BYTE *)buf, &sz);
        printf("  REG_SZ \"abc\\0\" (8 bytes) into 6-byte buffer -> %ld %s size=%lu\n", RC(rc), (unsigned long)sz);
        rc = query(k, L"abc", NULL, NULL, NULL);
        printf("  RegQueryValueExW(existing, NULL type, NULL data, NULL size) -> %ld %s\n", RC(rc));
        /* A nonzero capacity without a buffer, to see whether it is ignored and the call still
           acts as a size query. */
        sz = 8;
        rc = query(k, L"abc", &t, NULL, &sz);
        printf("  RegQueryValueExW(existing, data NULL, size 8) -> %ld %s size=%lu\n", RC(rc), (unsigned long)sz);
    }
    /* REG_SZ whose byte count leaves out the terminator while the caller's memory
       continues with a non-NUL character: nothing gets appended on the way in. */
    {
        static const WCHAR abcd[] = L"abcd";
        BYTE buf[16];
        DWORD t, sz;
        rc = RegSetValueExW(k, L"noterm2", 0, REG_SZ, (const BYTE *)abcd, 6);
        printf("  set REG_SZ 6 bytes of \"abcd\" (next char not NUL) -> %ld %s\n", RC(rc));
        sz = 0;
        rc = query(k, L"noterm2", &t, NULL, &sz);
        printf("    size query -> %ld %s size=%lu\n", RC(rc), (unsigned long)sz);
        memset(buf, 0xCC, sizeof buf);
        /* The capacities grow from the exact 6 bytes to 7, one byte short of a terminator, then 8,
           which just fits one, then 16. Refilling buf with cc each time keeps an earlier read from
           showing. The 10 dumped bytes are 6 of data, 2 for a possible terminator and 2 beyond it. */
        sz = 6;
        rc = query(k, L"noterm2", &t, buf, &sz);
        printf("    read into 6-byte buffer -> %ld %s size=%lu data=", RC(rc), (unsigned long)sz);
        hexdump(buf, 10, 16);
        printf("\n");
        memset(buf, 0xCC, sizeof buf);
        sz = 7;
        rc = query(k, L"noterm2", &t, buf, &sz);
        printf("    read into 7-byte buffer -> %ld %s size=%lu data=", RC(rc), (unsigned long)sz);
        hexdump(buf, 10, 16);
        printf("\n");
        memset(buf, 0xCC, sizeof buf);
        sz = 8;
        rc = query(k, L"noterm2", &t, buf, &sz);
        printf("    read into 8-byte buffer -> %ld %s size=%lu data=", RC(rc), (unsigned long)sz);
        hexdump(buf, 10, 16);
        printf("\n");
        memset(buf, 0xCC, sizeof buf);
        sz = 16;
        rc = query(k, L"noterm2", &t, buf, &sz);
        printf("    read into 16-byte buffer -> %ld %s size=%lu data=", RC(rc), (unsigned long)sz);
        hexdump(buf, 10, 16);
        printf("\n");
        /* The counterpart to the string reads: the same bytes under a type that is not text, to
           see whether a terminator is added there as well. */
        rc = RegSetValueExW(k, L"bin_noterm", 0, REG_BINARY, (const BYTE *)abcd, 6);
        memset(buf, 0xCC, sizeof buf);
        sz = 16;
        rc = query(k, L"bin_noterm", &t, buf, &sz);
        printf("    same 6 bytes as REG_BINARY, read into 16-byte buffer -> %ld %s size=%lu data=", RC(rc), (unsigned long)sz);
        hexdump(buf, 10, 16);
        printf("\n");
    }
    /* overwrite changes type */
    {
        /* Depends on the REG_SZ value "abc" written earlier in this function. A type of 4,
           REG_DWORD, in the output means the new type replaced the old one. */
        DWORD t, sz = 4;
        BYTE b[4];
        RegSetValueExW(k, L"abc", 0, REG_DWORD, (BYTE *)&dw, 4);
        rc = query(k, L"abc", &t, b, &sz);
        printf("  REG_SZ overwritten by REG_DWORD -> %ld %s type=%lu size=%lu\n", RC(rc), (unsigned long)t, (unsigned long)sz);
    }
    drop_key(k, L"types");
}

/* Writes and reads the default value under both of its spellings, the empty string and NULL, each
   time reading through the other as well to see whether they reach the same value. */
static void probe_default(void)
{
    HKEY k = fresh_key(L"default");
    WCHAR d[32], nm[32];
    DWORD t, sz, nlen;
    LONG rc;
    printf("\n== f. empty value name (default value)\n");
    sz = sizeof d;
    rc = query(k, L"", &t, (BYTE *)d, &sz);
    printf("  query \"\" on fresh key -> %ld %s\n", RC(rc));
    sz = sizeof d;
    rc = query(k, NULL, &t, (BYTE *)d, &sz);
    printf("  query NULL on fresh key -> %ld %s\n", RC(rc));
    rc = set_sz(k, L"", L"dflt");
    printf("  set \"\" -> %ld %s\n", RC(rc));
    sz = sizeof d;
    rc = query(k, L"", &t, (BYTE *)d, &sz);
    /* d is printed only after a successful query, since otherwise it may hold no string at all. */
    printf("  query \"\" -> %ld %s type=%lu data=\"%ls\"\n", RC(rc), (unsigned long)t, rc ? L"" : d);
    sz = sizeof d;
    rc = query(k, NULL, &t, (BYTE *)d, &sz);
    printf("  query NULL -> %ld %s data=\"%ls\"\n", RC(rc), rc ? L"" : d);
    /* 16 bytes are the seven letters and the terminator. Afterwards a count of 1 means that NULL
       and "" name one value, while 2 would mean that they are separate. */
    rc = RegSetValueExW(k, NULL, 0, REG_SZ, (const BYTE *)L"viaNULL", 16);
    printf("  set NULL name -> %ld %s\n", RC(rc));
    sz = sizeof d;
    rc = query(k, L"", &t, (BYTE *)d, &sz);
    printf("  query \"\" -> %ld %s data=\"%ls\"; values=%lu\n", RC(rc), rc ? L"" : d, (unsigned long)value_count(k, NULL, NULL));
    nlen = 32;
    sz = sizeof d;
    rc = RegEnumValueW(k, 0, nm, &nlen, NULL, &t, (BYTE *)d, &sz);
    printf("  enum[0] -> %ld %s name len=%lu name=\"%ls\"\n", RC(rc), (unsigned long)nlen, nm);
    rc = RegDeleteValueW(k, L"");
    printf("  delete \"\" -> %ld %s; values=%lu\n", RC(rc), (unsigned long)value_count(k, NULL, NULL));
    drop_key(k, L"default");
}

/* Writes one name and checks that enumeration returns it unit for unit. The key must be empty on
   entry, because the value is expected at index 0. nmlen is the name's length in UTF-16 units
   without the terminator. */
static void roundtrip(HKEY k, const WCHAR *nm, int nmlen, const char *label)
{
    WCHAR en[64], d[16];
    DWORD elen = 64, t, sz = sizeof d, cnt;
    LONG s, q, e;
    int same;
    s = set_sz(k, nm, L"v");
    q = query(k, nm, &t, (BYTE *)d, &sz);
    cnt = value_count(k, NULL, NULL);
    sz = sizeof d;
    /* If the key is still empty after the write, e becomes -1, so the name is reported as
       different with length 0 and en is never compared. */
    e = cnt ? RegEnumValueW(k, 0, en, &elen, NULL, &t, (BYTE *)d, &sz) : -1;
    same = (e == 0 && (int)elen == nmlen && memcmp(en, nm, nmlen * sizeof(WCHAR)) == 0);
    printf("  %-40s set %ld %s | query %ld %s | enumerated name %s (len %lu)\n", label, RC(s), RC(q),
           same ? "identical" : "DIFFERENT", (unsigned long)(e == 0 ? elen : 0));
    /* Leaves the key empty again for the next name. */
    RegDeleteValueW(k, nm);
}

static void probe_names(void)
{
    HKEY k = fresh_key(L"names");
    WCHAR nm[8];
    unsigned c, ok = 0;
    LONG rc;
    printf("\n== g. unusual names\n");
    roundtrip(k, L"a\\b", 3, "\"a\\b\" (backslash)");
    roundtrip(k, L"\\", 1, "\"\\\"");
    roundtrip(k, L"a/b", 3, "\"a/b\"");
    roundtrip(k, L"x\x01y", 3, "\"x\\x01y\"");
    roundtrip(k, L"\t\n\r", 3, "\"\\t\\n\\r\"");
    roundtrip(k, L"\xD800", 1, "lone U+D800");
    roundtrip(k, L"\xDFFF", 1, "lone U+DFFF");
    roundtrip(k, L"\xDC00\xD800", 2, "reversed pair DC00 D800");
    roundtrip(k, L"\xFFFF", 1, "U+FFFF");
    roundtrip(k, L"\xFEFF"
                 L"a",
              2, "BOM + a");
    roundtrip(k, L" ", 1, "single space");
    /* Runs through the 31 control characters 0x01 to 0x1F and prints only a total. The value is
       deleted in each round so that index 0 is the character under test. */
    for (c = 1; c < 0x20; c++) {
        WCHAR en[8];
        DWORD elen = 8, t;
        nm[0] = (WCHAR)c;
        nm[1] = 0;
        set_sz(k, nm, L"v");
        if (RegEnumValueW(k, 0, en, &elen, NULL, &t, NULL, NULL) == 0 && elen == 1 && en[0] == c) ok++;
        RegDeleteValueW(k, nm);
    }
    printf("  control characters 0x01..0x1F as names: %u/31 round-tripped\n", ok);
    /* embedded NUL: RegSetValueExW only sees up to the first NUL */
    {
        static const WCHAR emb[] = L"ab\0cd";
        WCHAR d[16];
        DWORD t, sz = sizeof d;
        rc = set_sz(k, emb, L"v");
        printf("  set name \"ab\\0cd\" -> %ld %s; values=%lu;", RC(rc), (unsigned long)value_count(k, NULL, NULL));
        rc = query(k, L"ab", &t, (BYTE *)d, &sz);
        printf(" query \"ab\" -> %ld %s\n", RC(rc));
        RegDeleteValueW(k, L"ab");
    }
    drop_key(k, L"names");
}

/* Writes long strings and reads them back whole, to see whether size limits or changes the data.
   The lengths are in characters: the largest takes 134217730 bytes with its terminator, and the
   probe holds two buffers of that size at once. */
static void probe_bigdata(void)
{
    static const DWORD lens[] = {1000000, 16 * 1024 * 1024, 64 * 1024 * 1024};
    unsigned i;
    printf("\n== h. large REG_SZ data\n");
    for (i = 0; i < sizeof lens / sizeof *lens; i++) {
        DWORD n = lens[i], j, t, sz = 0, sz2;
        WCHAR *s = malloc((n + 1) * sizeof(WCHAR));
        WCHAR *r = malloc((n + 1) * sizeof(WCHAR));
        HKEY k = fresh_key(L"big");
        LONG rc, q, q2;
        /* Repeats a to z, so the text contains no NUL that would make set_sz stop before the full
           length. */
        for (j = 0; j < n; j++) s[j] = (WCHAR)(L'a' + j % 26);
        s[n] = 0;
        rc = set_sz(k, L"big", s);
        q = query(k, L"big", &t, NULL, &sz);
        sz2 = (n + 1) * sizeof(WCHAR);
        q2 = query(k, L"big", &t, (BYTE *)r, &sz2);
        /* "yes" needs all three: a successful read, the exact size including the terminator, and
           equal bytes. The conditions are tested in that order, so r is compared only after a
           complete read. */
        printf("  %lu chars (%lu bytes): set %ld %s | size query %ld %s size=%lu | read %ld %s identical=%s\n",
               (unsigned long)n, (unsigned long)((n + 1) * 2), RC(rc), RC(q), (unsigned long)sz, RC(q2),
               (q2 == 0 && sz2 == (n + 1) * 2 && memcmp(r, s, sz2) == 0) ? "yes" : "no");
        drop_key(k, L"big");
        free(s);
        free(r);
    }
}

int wmain(int argc, WCHAR **argv)
{
    HKEY base;
    DWORD disp;
    LONG rc;
    char incpath[1024] = {0};
    /* Without buffering, each line is out before the next step starts, so the output up to that
       point remains if a probe ends the process. */
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc > 1) WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, incpath, sizeof incpath, NULL, NULL);

    rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kBase, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &base, &disp);
    printf("RegCreateKeyExW(HKLM\\SOFTWARE\\DERIVIDIDE, KEY_ALL_ACCESS) -> %ld %s, disposition=%s\n", RC(rc),
           disp == REG_CREATED_NEW_KEY ? "REG_CREATED_NEW_KEY" : "REG_OPENED_EXISTING_KEY");
    if (rc) return 1;
    /* Removes the scratch tree of a run that stopped before its own cleanup, for example when
       fresh_key gave up. */
    RegDeleteTreeW(base, L"regprobe");
    rc = RegCreateKeyExW(base, L"regprobe", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &g_root, &disp);
    if (rc) {
        printf("cannot create scratch key: %ld\n", (long)rc);
        return 1;
    }

    /* An empty incpath becomes NULL, which makes probe_fold measure and print without writing a
       table. */
    probe_fold(incpath[0] ? incpath : NULL);
    probe_keep_name();
    probe_missing();
    probe_long();
    probe_types();
    probe_default();
    probe_names();
    probe_bigdata();

    /* The scratch key is closed before its tree is deleted, and base is closed last because the
       deletion is relative to it. The base key itself is kept, as it may hold values that do not
       belong to the probe. */
    RegCloseKey(g_root);
    RegDeleteTreeW(base, L"regprobe");
    RegCloseKey(base);
    printf("\ndone\n");
    return 0;
}
