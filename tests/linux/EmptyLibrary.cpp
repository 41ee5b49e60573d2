// Stands in for an X library that has none of the functions the plugin
// looks up, as a broken or foreign install would.
