"""bench/before_after_report.py on small rounds written here: the medians, ratios, stages and digests."""
import contextlib
import io
import json
import os
import shutil
import tempfile
import unittest

import before_after_report as report

STAGE_KEYS = ["transform", "back_faces", "bins", "set_up", "walk", "copies", "between", "timed_frame"]


def configuration(name, distance, median, digest="aa", walk=None):
    c = {"name": name, "distance": distance, "median_us": median, "digest": digest}
    if walk is not None:
        c["stages_us"] = {key: (walk if key == "walk" else 1.0) for key in STAGE_KEYS}
    return c


def write_rounds(folder, side, rounds, path="avx2"):
    os.makedirs(folder, exist_ok=True)
    for n, configurations in enumerate(rounds, 1):
        with open(os.path.join(folder, f"{side}.{n}.json"), "w", encoding="utf-8") as f:
            json.dump({"frames": 200, "cpu": "test cpu", "build": "Release", "path": path,
                       "configurations": configurations}, f)


def temporary_folder(test):
    folder = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, folder)
    return folder


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def run(argv):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = report.main(argv)
    return status, out.getvalue(), err.getvalue()


class Figures(unittest.TestCase):
    def setUp(self):
        self.runs = temporary_folder(self)
        self.folder = os.path.join(self.runs, "avx2")

    def test_medians_of_the_rounds_and_their_ratios(self):
        # Round medians chosen so that the mean, the first or the last round would each give
        # another figure: before 10, 30, 12 -> 12; after 6, 5, 20 -> 6; ratio 2.
        write_rounds(self.folder, "before", [[configuration("metal", 200, 10, walk=4)],
                                              [configuration("metal", 200, 30, walk=9)],
                                              [configuration("metal", 200, 12, walk=5)]])
        write_rounds(self.folder, "after", [[configuration("metal", 200, 6, walk=2)],
                                             [configuration("metal", 200, 5, walk=1)],
                                             [configuration("metal", 200, 20, walk=3)]])
        row = report.compare_path(self.folder)["configurations"][0]
        self.assertEqual(row["before"]["median_us"], 12)
        self.assertEqual(row["after"]["median_us"], 6)
        self.assertAlmostEqual(row["ratio"], 2.0)
        # Each round's own ratio: 10/6, 30/5, 12/20.
        self.assertEqual([round(r, 3) for r in row["round_ratios"]], [1.667, 6.0, 0.6])
        self.assertEqual(row["before"]["stages_us"]["walk"], 5)
        self.assertEqual(row["after"]["stages_us"]["walk"], 2)
        self.assertTrue(row["same_digest"])

    def test_an_even_count_of_rounds_takes_the_middle_two(self):
        write_rounds(self.folder, "before", [[configuration("dots", 600, m)] for m in (4, 9, 1, 6)])
        write_rounds(self.folder, "after", [[configuration("dots", 600, m)] for m in (2, 2, 3, 3)])
        row = report.compare_path(self.folder)["configurations"][0]
        self.assertEqual(row["before"]["median_us"], 5)
        self.assertEqual(row["after"]["median_us"], 2.5)

    def test_rounds_are_read_in_number_order(self):
        # Round 10 sorts before round 2 as text; the rounds must stay in the order they ran,
        # each before paired with the after run just after it.
        write_rounds(self.folder, "before", [[configuration("metal", 200, 2 * n)] for n in range(1, 11)])
        write_rounds(self.folder, "after", [[configuration("metal", 200, n)] for n in range(1, 11)])
        row = report.compare_path(self.folder)["configurations"][0]
        self.assertEqual(row["before"]["round_medians_us"], [2 * n for n in range(1, 11)])
        self.assertEqual(row["round_ratios"], [2.0] * 10)

    def test_what_the_two_builds_do_not_share_is_shown(self):
        cases = [
            # (before configurations, after configurations, the note expected)
            ([configuration("metal", 200, 10, "aa")], [configuration("metal", 200, 9, "bb")],
             "the builds draw different bytes (digests differ): metal 200"),
            ([configuration("metal", 200, 10)], [configuration("metal", 200, 9), configuration("new", 600, 3)],
             "in one build only: new 600"),
            ([configuration("metal", 200, 10)], [configuration("metal", 200, 9)],
             "every configuration's digest is the same in both builds"),
        ]
        for before, after, note in cases:
            with self.subTest(note=note):
                folder = temporary_folder(self)
                write_rounds(folder, "before", [before])
                write_rounds(folder, "after", [after])
                self.assertIn(note, report.digest_notes(report.compare_path(folder)))

    def test_a_build_without_the_stage_split_shows_dashes(self):
        write_rounds(self.folder, "before", [[configuration("metal", 200, 10)]])
        write_rounds(self.folder, "after", [[configuration("metal", 200, 8, walk=3)]])
        status, out, _ = run([self.runs, "--paths", "avx2", "--markdown", os.path.join(self.runs, "note.md")])
        self.assertEqual(status, 0)
        self.assertIn("| metal | 200 | 10.0 | 8.0 | 1.25 | - / 1.00 | - / 1.00 | - / 1.00 | - / 1.00 | - / 3.00 |",
                      read(os.path.join(self.runs, "note.md")))
        before_line = next(line for line in out.splitlines() if line.startswith("metal"))
        self.assertEqual(before_line.split()[-8:], ["-"] * 8)

    def test_the_json_holds_every_path(self):
        for path in ("portable", "avx2"):
            write_rounds(os.path.join(self.runs, path), "before", [[configuration("metal", 200, 10)]], path)
            write_rounds(os.path.join(self.runs, path), "after", [[configuration("metal", 200, 5)]], path)
        out_file = os.path.join(self.runs, "out.json")
        status, _, _ = run([self.runs, "--paths", "portable avx2", "--json", out_file, "--before", "abc"])
        self.assertEqual(status, 0)
        written = json.loads(read(out_file))
        self.assertEqual(list(written["paths"]), ["portable", "avx2"])
        self.assertEqual(written["before"], "abc")
        self.assertEqual(written["paths"]["avx2"]["configurations"][0]["ratio"], 2.0)


class BadRuns(unittest.TestCase):
    def test_each_fault_is_named_and_fails(self):
        def no_rounds(folder):
            os.makedirs(folder)

        def broken_json(folder):
            write_rounds(folder, "before", [[configuration("metal", 200, 10)]])
            with open(os.path.join(folder, "after.1.json"), "w", encoding="utf-8") as f:
                f.write('{"configurations": [')

        def no_configurations(folder):
            write_rounds(folder, "before", [[configuration("metal", 200, 10)]])
            with open(os.path.join(folder, "after.1.json"), "w", encoding="utf-8") as f:
                f.write('{"path": "avx2"}')

        def another_path(folder):
            write_rounds(folder, "before", [[configuration("metal", 200, 10)]], "portable")
            write_rounds(folder, "after", [[configuration("metal", 200, 10)]], "portable")

        cases = [(no_rounds, "no before.N.json rounds"), (broken_json, "not the JSON of lumivo --bench --json"),
                 (no_configurations, "no list of configurations"), (another_path, "ran the portable path")]
        for make, message in cases:
            with self.subTest(message=message):
                runs = temporary_folder(self)
                make(os.path.join(runs, "avx2"))
                status, _, err = run([runs, "--paths", "avx2"])
                self.assertEqual(status, 1)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
