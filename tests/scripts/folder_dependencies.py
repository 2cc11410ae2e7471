#!/usr/bin/env python3
"""Holds the code to README.md's "Layout" table, in both directions.

Every #include of a source file that names a file of the tree is an arrow from the
includer's folder to the included file's folder. The check fails on an arrow the table's
"uses" column does not allow, on a folder the column names that the code no longer uses,
on a row that uses a folder of a row below it (the table reads from the ground up),
on a folder with code that the table lacks, on an include that could mean two files of
the tree, and on a file outside the module that includes another folder's header by its
bare name.

    folder_dependencies.py SOURCE_ROOT
"""
import os
import re
import sys

CODE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".rc")
HEADER_SUFFIXES = (".h", ".hpp")
# The module includes its own headers by bare name across its folders.
MODULE_FOLDERS = ("module/interface", "module/engine", "module/settings", "module/entry")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
TABLE_FOLDER = re.compile(r"^`([^`]+)/`$")
USED_FOLDER = re.compile(r"`([^`]+)/`")
# target_include_directories(...) and include_directories(...) entries under the tree.
INCLUDE_DIRECTORIES_CALL = re.compile(r"\b(?:target_)?include_directories\s*\(([^)]*)\)", re.S)
TREE_DIRECTORY = re.compile(r"\$\{(CMAKE_CURRENT_SOURCE_DIR|PROJECT_SOURCE_DIR)\}([^\s)]*)")

# What the "uses" column may say instead of a list of folders.
USES_ANY_FOLDER_ABOVE = "any folder above"
USES_NO_FOLDER = "nothing"
USES_NO_CODE = ("the built programs", "")


def read_layout_table(readme_path):
    """The Layout table's rows, top to bottom: (folder, uses, named), where uses is a list
    of folders, or None for a row that holds no code of its own, and named says whether
    the row names each folder it uses (not so for "any folder above", which allows them
    all and names none)."""
    with open(readme_path, encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    start = lines.index("## Layout") + 1
    rows = []
    for line in lines[start:]:
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        folder = TABLE_FOLDER.match(cells[0])
        if not folder:
            continue  # the header and its rule
        uses_text = cells[2] if len(cells) > 2 else ""
        named = uses_text != USES_ANY_FOLDER_ABOVE
        if uses_text in USES_NO_CODE:
            uses = None
        elif uses_text == USES_NO_FOLDER:
            uses = []
        elif not named:
            uses = [above for above, above_uses, _ in rows if above_uses is not None]
        else:
            uses = USED_FOLDER.findall(uses_text)
            if not uses:
                sys.exit(f"README.md Layout: `{folder.group(1)}/` uses \"{uses_text}\": "
                         "name folders in backticks, \"nothing\" or \"any folder above\"")
        rows.append((folder.group(1), uses, named))
    if not rows:
        sys.exit("README.md: no Layout table found")
    return rows


def is_build_folder(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def tree_files(root, suffixes):
    """Files of the tree, as paths relative to root, outside hidden and build folders."""
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders
                               if not name.startswith(".")
                               and not is_build_folder(os.path.join(folder, name)))
        for name in sorted(files):
            if name.endswith(suffixes):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def include_roots(root):
    """The folders of the tree the build puts on the include path."""
    roots = set()
    for cmake_file in tree_files(root, ("CMakeLists.txt",)):
        folder = os.path.dirname(cmake_file)
        with open(os.path.join(root, cmake_file), encoding="utf-8") as text:
            for call in INCLUDE_DIRECTORIES_CALL.finditer(text.read()):
                for variable, below in TREE_DIRECTORY.findall(call.group(1)):
                    base = folder if variable == "CMAKE_CURRENT_SOURCE_DIR" else ""
                    roots.add(os.path.normpath(os.path.join(base, below.lstrip("/"))))
    return sorted(roots)


def owning_folder(path, folders):
    """The table folder that holds path, the deepest when folders nest; None if none."""
    owners = [folder for folder in folders if path.startswith(folder + "/")]
    return max(owners, key=len) if owners else None


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE_LINE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def candidates(root, path, quote, name, roots):
    """The files of the tree an include could mean: beside the includer (quoted includes
    only, as the compiler looks), then on each include root."""
    places = [os.path.dirname(path)] if quote == '"' else []
    places += roots
    files = []
    for place in places:
        candidate = os.path.normpath(os.path.join(place, name))
        if candidate not in files and os.path.isfile(os.path.join(root, candidate)):
            files.append(candidate)
    return files


def main():
    root = sys.argv[1]
    rows = read_layout_table(os.path.join(root, "README.md"))
    table = {folder: uses for folder, uses, _ in rows}
    code_folders = [folder for folder, uses, _ in rows if uses is not None]
    named_rows = [folder for folder, uses, named in rows if uses is not None and named]
    roots = include_roots(root)
    problems = []

    code_files = tree_files(root, CODE_SUFFIXES)
    for path in code_files:
        if owning_folder(path, code_folders) is None:
            problems.append(f"{path}: code in a folder the Layout table lacks "
                            "(or gives no \"uses\")")

    headers_by_name = {}
    for path in code_files:
        folder = owning_folder(path, code_folders)
        if path.endswith(HEADER_SUFFIXES) and folder not in (None, "tests"):
            headers_by_name.setdefault(os.path.basename(path), []).append(path)
    for name, paths in sorted(headers_by_name.items()):
        if len(paths) > 1:
            problems.append(f"two headers named {name} (an include could mean either): "
                            + ", ".join(paths))

    arrows = {}  # (from folder, to folder) -> the first include that makes it
    for path in code_files:
        folder = owning_folder(path, code_folders)
        if folder is None:
            continue
        for number, quote, name in includes_of(root, path):
            closing = ">" if quote == "<" else '"'
            where = f"{path}:{number}: #include {quote}{name}{closing}"
            files = candidates(root, path, quote, name, roots)
            if not files:
                continue  # a system or third-party header
            if len(files) > 1:
                problems.append(f"{where} could mean {' or '.join(files)}")
            target = files[0]
            beside = os.path.dirname(target) == os.path.dirname(path)
            if "/" not in name and not beside and folder not in MODULE_FOLDERS:
                problems.append(f"{where} names {target} by its bare name: "
                                "include it by a path that names its folder")
            used = owning_folder(target, code_folders)
            if used is not None and used != folder:
                arrows.setdefault((folder, used), where)

    for (folder, used), where in sorted(arrows.items()):
        if used not in table[folder]:
            problems.append(f"{where}: `{folder}/` uses `{used}/`, "
                            "which README.md's Layout table does not allow")
    order = [folder for folder, _, _ in rows]
    for folder in named_rows:
        for used in table[folder]:
            if used in order and order.index(used) > order.index(folder):
                problems.append(f"README.md's Layout table says `{folder}/` uses `{used}/`, "
                                "which stands below it in the table: the table reads from "
                                "the ground up")
    for folder in named_rows:
        for used in table[folder]:
            if used in code_folders and (folder, used) not in arrows:
                problems.append(f"README.md's Layout table says `{folder}/` uses `{used}/`, "
                                "but no include of it does")
            elif used not in code_folders:
                problems.append(f"README.md's Layout table says `{folder}/` uses `{used}/`, "
                                "which is not a folder with code in the table")

    for problem in problems:
        print(f"folder_dependencies: {problem}", file=sys.stderr)
    if problems:
        return 1
    print("folder_dependencies: passed; include roots: " + " ".join(roots))
    return 0


if __name__ == "__main__":
    sys.exit(main())
