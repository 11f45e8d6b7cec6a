// Compiles the precompiled header the benchmarks that link widgets share.
