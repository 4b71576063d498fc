// Compiled only to make the tests' precompiled header (tavrel_testheaders in tests/).
