// The menus library holds only its resource table (compiled from
// menus.rsrc into this shared object); it has no code of its own.
