#!/usr/bin/env python3
"""Reads a program's --help text into its options, commands and environment,
and makes from it the man page (with the hand-written parts of a template)
and the bash completion of the program, so that the three never disagree.

  ProgramHelp.py man PROGRAM TEMPLATE VERSION_FILE OUTPUT
  ProgramHelp.py completion PROGRAM TEMPLATE OUTPUT
  ProgramHelp.py list PROGRAM          (options and commands, one a line)
"""
import re
import subprocess
import sys

OPTION = re.compile(r"^  (-[-\w]+)((?: [^ -][^ ]*)?)(?: {2,}(.*))?$")
TOKEN_OPTION = re.compile(r"(--[a-z][a-z0-9-]*)(?:[ =]([^ \[\]|-][^ \[\]]*))?")


class Help:
    def __init__(self, text):
        self.options = []  # (name, value, text)
        self.commands = []  # (name, usage, text)
        self.environment = []  # (name, text)
        section = ""
        entry = None
        for line in text.splitlines():
            if not line.strip():
                entry = None
                continue
            if not line.startswith(" ") and line.endswith(":"):
                section = line[:-1]
                entry = None
                continue
            match = OPTION.match(line)
            if match and section in ("", "options") and line.startswith("  -"):
                entry = [match.group(1), match.group(2).strip(), [match.group(3) or ""]]
                self.options.append(entry)
                continue
            if section == "commands" and re.match(r"^  [a-z]", line):
                name, _, usage = line.strip().partition(" ")
                entry = [name, usage, []]
                self.commands.append(entry)
                continue
            if section == "environment" and re.match(r"^  [A-Z_]+$", line):
                entry = [line.strip(), "", []]
                self.environment.append(entry)
                continue
            if entry is not None and line.startswith("    "):
                # Deeper lines of a table of examples keep their own line.
                entry[2].append(("\n" if line.startswith(" " * 24) else "") + line.strip())
        for group in (self.options, self.commands, self.environment):
            for entry in group:
                entry[2] = " ".join(t for t in entry[2] if t).replace(" \n", "\n")

    def command_options(self, command):
        """The options in a command's usage: (name, value) pairs."""
        return [(m.group(1), m.group(2) or "") for m in TOKEN_OPTION.finditer(command[1])]


def read_help(program):
    done = subprocess.run([program, "--help"], capture_output=True, text=True, check=False)
    if done.returncode != 0 or not done.stdout:
        sys.exit(f"{program} --help failed ({done.returncode}): {done.stderr}")
    return Help(done.stdout)


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"(?m)^([.'])", r"\\&\1", text)


def man_entry(head, value, text):
    out = f".TP\n.B {roff(head)}" if not value else f".TP\n\\fB{roff(head)}\\fR \\fI{roff(value)}\\fR"
    body = roff(text).replace("\n", "\n.br\n")
    return f"{out}\n{body}\n"


def man(program, template, version_file, output):
    with open(version_file, encoding="utf-8") as f:
        version = f.read().strip()
    h = read_help(program)
    options = "".join(man_entry(n, v, t) for n, v, t in h.options)
    commands = "".join(man_entry(n, u, t) for n, u, t in h.commands)
    environment = "".join(man_entry(n, "", t) for n, _, t in h.environment)
    with open(template, encoding="utf-8") as f:
        page = f.read()
    page = (page.replace("@VERSION@", version).replace("@OPTIONS@\n", options)
            .replace("@COMMANDS@\n", commands).replace("@ENVIRONMENT@\n", environment))
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)


def completion(program, template, output):
    h = read_help(program)
    globals_ = " ".join(n for n, _, _ in h.options)
    valued = " | ".join(n for n, v, _ in h.options if v) or "--"
    arms = []
    valued_args = set()
    for command in h.commands:
        opts = h.command_options(command)
        words = " ".join(sorted({n for n, _ in opts}))
        arms.append(f"    {command[0]}) echo \"{words}\" ;;")
        for n, v in opts:
            if v:
                valued_args.add(n)
    with open(template, encoding="utf-8") as f:
        script = f.read()
    script = (script.replace("@GLOBALS@", globals_)
              .replace("@GLOBAL_VALUED@", valued)
              .replace("@COMMANDS@", " ".join(c[0] for c in h.commands))
              .replace("@COMMAND_OPTIONS@", "\n".join(arms))
              .replace("@ARG_VALUED@", " | ".join(sorted(valued_args)) or "--"))
    with open(output, "w", encoding="utf-8") as f:
        f.write(script)


def listing(program):
    h = read_help(program)
    for n, _, _ in h.options:
        print(f"option {n}")
    for command in h.commands:
        print(f"command {command[0]}")
        for n, _ in h.command_options(command):
            print(f"option {n}")
    for n, _, _ in h.environment:
        print(f"environment {n}")


if __name__ == "__main__":
    verb = sys.argv[1]
    if verb == "man":
        man(*sys.argv[2:6])
    elif verb == "completion":
        completion(*sys.argv[2:5])
    elif verb == "list":
        listing(sys.argv[2])
    else:
        sys.exit(__doc__)
