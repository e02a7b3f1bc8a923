# The tour tests run the local cloud stand-in in-process (texts, clips, the film).
target_link_libraries(test_tour PRIVATE devcloud_core)
