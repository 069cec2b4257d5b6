// A function built twice, for processors with AVX2 and for any other, the loader choosing one
// through an ifunc resolver. ThreadSanitizer's runtime is not yet set up when the resolvers run
// during relocation, so under it the function is built once, plainly.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VG_CLONES_AVX2
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VG_CLONES_AVX2
#endif
#endif

#ifndef VG_CLONES_AVX2
#define VG_CLONES_AVX2 __attribute__((target_clones("avx2", "default")))
#endif
