"""bench/profile_stages.py on a small call tree: which stage each instruction of the frame is given to."""
import os
import unittest

import profile_stages as profile

FIXTURE = os.path.join(os.path.dirname(__file__), "fixtures", "frame-tree.txt")


def fixture_result():
    with open(FIXTURE, encoding="utf-8") as f:
        return profile.attribute(profile.parse_tree(f.read()))


class Attribution(unittest.TestCase):
    def test_every_instruction_of_the_frame_lands_in_one_stage(self):
        # The fixture's frame (drawLoopPass, 900 instructions in 10 calls), worked out by hand:
        # transform: transformObject and what it calls; back faces: the lister inside binFaces;
        # bins: binFaces and drawBins themselves and drawBins' memcpy; set-up, walk: the kernels
        # (the walk's helpers calling each other in a cycle); copies: the frame's share of
        # copyRect (30 of its 50, the rest is called outside the frame); clock: the clock reads
        # of renderFrame and binFaces; other: the own instructions of drawLoopPass (20),
        # renderFrame (40), the filler fillEnvFaces (10) and runBatches (10).
        result = fixture_result()
        self.assertEqual(result["frames"], 10)
        self.assertEqual(result["total"], 900)
        expected = {"transform": 100, "back faces": 80, "bins": 165, "set-up": 200, "walk": 230, "copies": 30,
                    "clock": 15, "other": 80}
        totals = profile.stage_totals(result)
        for stage, instructions in expected.items():
            with self.subTest(stage=stage):
                self.assertAlmostEqual(totals[stage], instructions)
        self.assertEqual({name: round(cost) for name, cost in result["stages"]["other"].items()},
                         {"drawLoopPass": 20, "renderFrame": 40, "fillEnvFaces": 10, "raster::runBatches": 10})
        self.assertAlmostEqual(result["stages"]["copies"]["__memcpy_avx_unaligned_erms"], 6)
        self.assertAlmostEqual(result["stages"]["bins"]["__memcpy_avx_unaligned_erms"], 20)

    def test_the_detail_names_the_largest_functions_of_each_stage(self):
        table = profile.detail_table("fixture", fixture_result())
        walk = next(line for line in table.splitlines() if line.startswith("walk"))
        self.assertIn("25.6 %", walk)  # 230 of 900
        self.assertIn("raster::walkRecordsAvx2 14.4 %", walk)  # its own 130
        other = next(line for line in table.splitlines() if line.startswith("other"))
        self.assertIn("renderFrame 4.4 %", other)

    def test_a_profile_without_frames_is_refused(self):
        cases = [("", "no call tree"),
                 ("10 (100.0%)  *  ???:initialise() [/bin/lumivo]\n", "no drawLoopPass")]
        for text, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(profile.ProfileError) as caught:
                    profile.attribute(profile.parse_tree(text))
                self.assertIn(message, str(caught.exception))


class Names(unittest.TestCase):
    def test_short_names(self):
        cases = [
            ("???:void raster::walkRecordsAvx2<(raster::FillerKind)2>(raster::FaceRecords const&, int) [/bin/lumivo]",
             "raster::walkRecordsAvx2"),
            ("???:int raster::(anonymous namespace)::runBatches<(raster::FillerKind)2>(bool) [clone .constprop.0] "
             "[clone .isra.0] [/bin/lumivo]", "raster::runBatches"),
            ("???:(anonymous namespace)::cut(ShadingTables&, Rgb, short)'2 [/bin/lumivo]", "cut"),
            ("./elf/./elf/dl-lookup.c:do_lookup_x [/usr/lib/ld.so]", "do_lookup_x"),
            ("???:std::vector<int, std::allocator<int> >::push_back(int const&) [/bin/x]", "std::vector::push_back"),
            ("???:drawLoopPass(DemoState&, LoopSpeeds const&) [/bin/lumivo]", "drawLoopPass"),
        ]
        for entry, name in cases:
            with self.subTest(entry=entry):
                self.assertEqual(profile.short_name(entry), name)

    def test_rules(self):
        cases = [("listFrontFacesAvx2", (True, "back faces")), ("raster::walkRecordsOneByOne", (True, "walk")),
                 ("fillBumpEnvTriangle", (True, "walk")), ("raster::setUpFacesSimd128", (True, "set-up")),
                 ("keepDrawnFacesAvx512", (True, "set-up")), ("fillBumpEnvFaces", (True, None)),
                 ("raster::setUpTriangle", (False, None)),  # inside a filler: the walk's, as the stage clock has it
                 ("copyRectangles", (False, None)), ("transformVertices", (False, None))]
        for name, rule in cases:
            with self.subTest(name=name):
                self.assertEqual(profile.rule_of(name), rule)


if __name__ == "__main__":
    unittest.main()
