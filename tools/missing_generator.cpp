// Stands in while tools/make_assets has no sources: the build says so and fails here.
#include <cstdio>
int main() {
  std::fprintf(stderr, "make_assets: the asset generator has not been written\n");
  return 1;
}
