"""Runs a benchmark program with --benchmark_format=json and the filter given, and checks that its
standard output is one JSON document that holds the runs the filter picked."""
import json
import subprocess
import sys


def main():
    if len(sys.argv) != 3:
        print("usage: check_json_output.py <benchmark program> <filter>", file=sys.stderr)
        return 2
    program, pattern = sys.argv[1], sys.argv[2]
    done = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=" + pattern],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=280)
    if done.returncode != 0:
        print(done.stderr.decode(errors="replace"), file=sys.stderr)
        print("the program failed with %d" % done.returncode, file=sys.stderr)
        return 1
    try:
        document = json.loads(done.stdout.decode())
    except ValueError as error:
        print("standard output is not JSON: %s\n%s" % (error, done.stdout.decode(errors="replace")[-2000:]),
              file=sys.stderr)
        return 1
    runs = document.get("benchmarks") if isinstance(document, dict) else None
    if not runs:
        print("no runs in the JSON output", file=sys.stderr)
        return 1
    print("%d runs; standard error:\n%s" % (len(runs), done.stderr.decode(errors="replace")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
