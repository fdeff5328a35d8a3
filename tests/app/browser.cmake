# Read by CTest once it knows the tests. Qt WebEngine frees some objects of its own as another type
# than it made them, so the tests that start it do without that one check of AddressSanitizer.
foreach(test IN LISTS app_test_TESTS)
    if(test MATCHES SignsInThroughTheEmbeddedWindow)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT ASAN_OPTIONS=new_delete_type_mismatch=0)
    endif()
endforeach()
