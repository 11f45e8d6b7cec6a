// Compiles the precompiled header the targets of one kind share.
