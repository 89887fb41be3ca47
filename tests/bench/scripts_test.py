"""bench/before_after.sh and bench/profile.sh refuse bad arguments before they build or run anything."""
import os
import subprocess
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")


class BadArguments(unittest.TestCase):
    def test_each_is_refused_with_status_2_and_a_message(self):
        cases = [
            # (script, arguments, environment, the message expected)
            ("before_after.sh", [], {}, "usage: bench/before_after.sh"),
            ("before_after.sh", ["--frames", "HEAD"], {}, "unknown option --frames"),
            ("before_after.sh", ["HEAD", "HEAD", "HEAD"], {}, "usage: bench/before_after.sh"),
            ("before_after.sh", ["HEAD"], {"ROUNDS": "0"}, "ROUNDS=0 is not a count of rounds"),
            ("before_after.sh", ["HEAD"], {"FRAMES": "many"}, "FRAMES=many is not a count of frames"),
            ("before_after.sh", ["no-such-commit-here"], {}, "no-such-commit-here is not a commit"),
            ("profile.sh", ["avx512"], {"LUMIVO": "/bin/true"}, "valgrind does not run the avx512 path"),
            ("profile.sh", ["sse9"], {"LUMIVO": "/bin/true"}, "sse9 is not one of portable, simd128, avx2"),
            ("profile.sh", ["avx2", "metal", "300"], {"LUMIVO": "/bin/true"}, "the distance is 200 or 600"),
            ("profile.sh", ["avx2"], {"LUMIVO": "/no/such/lumivo"}, "build the release preset first"),
        ]
        for script, arguments, environment, message in cases:
            with self.subTest(script=script, arguments=arguments, environment=environment):
                done = subprocess.run([os.path.join(BENCH, script), *arguments], env={**os.environ, **environment},
                                      capture_output=True, text=True, timeout=60, check=False)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr)


if __name__ == "__main__":
    unittest.main()
